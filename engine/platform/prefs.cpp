#include "engine/platform/prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include "engine/core/log.h"
#include "engine/platform/sqlite_file.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr int kSchemaVersion = 1;
// Compared letter for letter with what the file holds: SQLite keeps the text as written.
// `value` has no declared type so SQLite never converts it ("123" stays text).
constexpr const char* kCreateTable =
    "CREATE TABLE prefs ("
    "key TEXT PRIMARY KEY NOT NULL, "
    "kind TEXT NOT NULL CHECK (kind IN ('int', 'string')), "
    "value NOT NULL CHECK ((kind = 'int' AND typeof(value) = 'integer') OR "
    "(kind = 'string' AND typeof(value) = 'text'))"
    ") WITHOUT ROWID";
// "CBPF": the file's application id, which says it is this game's settings store.
constexpr int kApplicationId = 0x43425046;
// The longest one settings write waits, all its tries together, for another process of the
// game that holds the file.
constexpr int kWriteDeadlineMs = 2500;
// Why a file could not be used. A damaged file is moved aside; any other failure (a lock, a
// permission, an I/O error) leaves the file alone, since it may be fine the next time.
enum class OpenResult { Ok, ReadOnly, Damaged, Unusable };

std::string Quote(const std::string& key) { return "\"" + key + "\""; }

}  // namespace

struct PrefsStore::Database {
    sqlite3* db = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* remove = nullptr;
    sqlite3_stmt* removeAll = nullptr;

    ~Database() {
        sqlite3_finalize(put);
        sqlite3_finalize(remove);
        sqlite3_finalize(removeAll);
        // Closing checkpoints the write-ahead log back into the main file.
        sqlite3_close_v2(db);
    }

    std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    int Exec(const char* sql, const std::function<void(sqlite3_stmt*)>& row = {}) {
        return sqlite_file::Exec(db, sql, row);
    }

    // Steps a prepared statement once and readies it for the next use. A write runs on the
    // game's thread, so its tries after a busy file share one deadline.
    bool Run(sqlite3_stmt* st) {
        const sqlite_file::Deadline deadline(kWriteDeadlineMs);
        int rc = SQLITE_OK, attempt = 0;
        do {
            sqlite3_busy_timeout(db, deadline.BusyWaitMs());
            rc = sqlite3_step(st);
            sqlite3_reset(st);
        } while (sqlite_file::RetryAfterBusy(rc, attempt, deadline));
        sqlite3_busy_timeout(db, sqlite_file::kBusyTimeoutMs);
        sqlite3_clear_bindings(st);
        return rc == SQLITE_DONE;
    }
};

using sqlite_file::ColumnText;

PrefsStore::PrefsStore() = default;
PrefsStore::~PrefsStore() = default;

std::unique_ptr<PrefsStore> PrefsStore::InMemory() { return std::unique_ptr<PrefsStore>(new PrefsStore()); }

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::string& saveDir, std::string* warning) {
    std::unique_ptr<PrefsStore> store(new PrefsStore());
    std::string notes;
    auto note = [&](LogLevel level, const std::string& text) {
        Log::Write(level, text);
        if (!notes.empty()) notes += '\n';
        notes += text;
    };
    auto finish = [&]() {
        if (warning) *warning = notes;
        return std::move(store);
    };

    if (saveDir.empty()) {
        note(LogLevel::Error, "prefs: no save directory; settings are kept in memory only and progress is not saved");
        return finish();
    }
    std::error_code ec;
    fs::create_directories(saveDir, ec);
    if (ec || !fs::is_directory(saveDir, ec)) {
        note(LogLevel::Error, "prefs: can't create the save directory " + saveDir + ": " +
                                  (ec ? ec.message() : std::string("not a directory")) +
                                  "; settings are kept in memory only and progress is not saved");
        return finish();
    }

    const std::string path = (fs::path(saveDir) / PrefsStore::kFileName).string();
    std::string reason;
    auto db = std::make_unique<Database>();
    std::map<std::string, Value, std::less<>> entries;

    // Opens `path` into `db` and loads every entry into `entries`. `mode` 0 opens for writing;
    // 1 reads only; 2 reads a file nothing else may change (no side files are made, so it
    // works in a save directory that can't be written).
    int lastCode = SQLITE_OK;  // of the last failure of tryOpen
    auto tryOpen = [&](int mode) -> OpenResult {
        lastCode = SQLITE_OK;
        db = std::make_unique<Database>();
        entries.clear();
        const sqlite_file::FileState state = sqlite_file::Inspect(path, reason);
        if (state == sqlite_file::FileState::NotDatabase) {
            reason = "not a database";
            return OpenResult::Damaged;
        }
        // Something that is no file of ours (a FIFO, a loop of links, a file this user may
        // not read) is left as it is.
        if (state == sqlite_file::FileState::Unusable) return OpenResult::Unusable;
        int rc = SQLITE_OK;
        if (mode == 0) {
            rc = sqlite3_open_v2(path.c_str(), &db->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        } else {
            if (state == sqlite_file::FileState::New) {
                reason = "no file to read";
                return OpenResult::Unusable;
            }
            const std::string uri = sqlite_file::ReadOnlyUri(path, mode == 2);
            rc = sqlite3_open_v2(uri.c_str(), &db->db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        }
        auto fail = [&](int code) {
            lastCode = code;
            reason = db->Error();
            return sqlite_file::IsDamage(code) ? OpenResult::Damaged : OpenResult::Unusable;
        };
        if (rc != SQLITE_OK) return fail(rc);
        sqlite3_extended_result_codes(db->db, 1);
        // Another process of the game may hold the file for a moment.
        sqlite3_busy_timeout(db->db, sqlite_file::kBusyTimeoutMs);

        // Reading the header is the first thing that notices a file that isn't a database.
        if ((rc = db->Exec("PRAGMA schema_version")) != SQLITE_OK) return fail(rc);
        const bool readOnly = sqlite3_db_readonly(db->db, "main") == 1;

        // Everything below is read in one transaction: another process may make the store
        // meanwhile, and a table seen without its version would look like someone else's file.
        if ((rc = db->Exec("BEGIN")) != SQLITE_OK) return fail(rc);
        std::string check;
        rc = db->Exec("PRAGMA integrity_check(1)", [&](sqlite3_stmt* st) { check = ColumnText(st, 0); });
        if (rc != SQLITE_OK) return fail(rc);
        if (check != "ok") {
            reason = "integrity check: " + check;
            return OpenResult::Damaged;
        }

        int tables = 0, version = 0;
        std::string tableSql;
        if ((rc = db->Exec("PRAGMA user_version",
                           [&](sqlite3_stmt* st) { version = sqlite3_column_int(st, 0); })) != SQLITE_OK)
            return fail(rc);
        if ((rc = db->Exec("SELECT sql FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                           [&](sqlite3_stmt* st) { tableSql = ColumnText(st, 0); })) != SQLITE_OK)
            return fail(rc);
        const bool ourSchema = version == kSchemaVersion && tableSql == kCreateTable;
        sqlite_file::Owner owner = sqlite_file::Owner::Foreign;
        rc = sqlite_file::FindOwner(db->db, kApplicationId,
                                    [&](const auto& all) { return ourSchema && all.size() == 1; }, owner);
        if (rc != SQLITE_OK) return fail(rc);
        if (owner != sqlite_file::Owner::Empty) tables = 1;
        // Nothing is written before the file is known to be ours: a file moved aside must be
        // exactly what was found.
        if (owner == sqlite_file::Owner::Foreign || (owner == sqlite_file::Owner::Ours && !ourSchema)) {
            reason = "not a settings store of this game (schema version " + std::to_string(version) + ")";
            return OpenResult::Damaged;
        }
        if ((rc = db->Exec("COMMIT")) != SQLITE_OK) return fail(rc);
        if (readOnly) {
            if (tables == 0) return OpenResult::ReadOnly;  // an empty file we may not write
        } else {
            // A synced write-ahead log makes every commit durable with one sync per write.
            // Where the log can't be used SQLite keeps its rollback journal, which
            // synchronous=FULL makes just as durable.
#ifndef __EMSCRIPTEN__
            // (The browser's file system has no shared memory for the log's index: there the
            // store keeps its rollback journal.)
            if ((rc = db->Exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return fail(rc);
#endif
            if ((rc = db->Exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return fail(rc);
            // A store made before stores were stamped gets its id now.
            if (owner == sqlite_file::Owner::Unstamped && (rc = sqlite_file::Stamp(db->db, kApplicationId)) != SQLITE_OK)
                return fail(rc);
            if (tables == 0) {
                // Two processes may both find the file empty: the table is made under the
                // write lock, by whichever gets it first. The other finds it made and checks
                // it again, as a file it did not make.
                if ((rc = db->Exec("BEGIN IMMEDIATE")) != SQLITE_OK) return fail(rc);
                if ((rc = db->Exec("SELECT count(*) FROM sqlite_schema",
                                   [&](sqlite3_stmt* st) { tables = sqlite3_column_int(st, 0); })) != SQLITE_OK)
                    return fail(rc);
                if (tables > 0) {
                    lastCode = SQLITE_BUSY;
                    reason = "made by another process meanwhile";
                    return OpenResult::Unusable;
                }
                const std::string create = std::string(kCreateTable) + "; PRAGMA user_version=" +
                                           std::to_string(kSchemaVersion) + "; PRAGMA application_id=" +
                                           std::to_string(kApplicationId) + "; COMMIT;";
                if ((rc = sqlite3_exec(db->db, create.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK)
                    return fail(rc);
            }
        }

        bool badRow = false;
        rc = db->Exec("SELECT key, kind, value FROM prefs", [&](sqlite3_stmt* st) {
            Value v;
            if (ColumnText(st, 1) == "int") {
                const sqlite3_int64 x = sqlite3_column_int64(st, 2);
                if (x < INT_MIN || x > INT_MAX) {
                    badRow = true;
                    return;
                }
                v.intValue = static_cast<int>(x);
            } else {
                v.kind = PrefKind::String;
                v.stringValue = ColumnText(st, 2);
            }
            entries.emplace(ColumnText(st, 0), std::move(v));
        });
        if (rc != SQLITE_OK) return fail(rc);
        if (badRow) {
            reason = "an integer entry out of range";
            return OpenResult::Damaged;
        }
        if (readOnly) return OpenResult::ReadOnly;

        const char* putSql = "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)";
        if ((rc = sqlite3_prepare_v2(db->db, putSql, -1, &db->put, nullptr)) != SQLITE_OK) return fail(rc);
        if ((rc = sqlite3_prepare_v2(db->db, "DELETE FROM prefs WHERE key = ?1", -1, &db->remove, nullptr)) !=
            SQLITE_OK)
            return fail(rc);
        if ((rc = sqlite3_prepare_v2(db->db, "DELETE FROM prefs", -1, &db->removeAll, nullptr)) != SQLITE_OK)
            return fail(rc);
        return OpenResult::Ok;
    };

    // Another process of the game may be making or writing the file at this moment.
    auto openForWriting = [&] {
        OpenResult r = OpenResult::Unusable;
        int attempt = 0;
        do r = tryOpen(0);
        while (r == OpenResult::Unusable && sqlite_file::RetryAfterBusy(lastCode, attempt));
        return r;
    };
    OpenResult result = openForWriting();
    std::string writeReason;
    if (result == OpenResult::Unusable) {
        // A file that can't be written (a read-only folder, a full disk) may still be read:
        // the player's progress shows, and changes stay in memory.
        writeReason = reason;
        result = tryOpen(1);
        if (result != OpenResult::Ok && result != OpenResult::ReadOnly) result = tryOpen(2);
        if (result == OpenResult::Ok) result = OpenResult::ReadOnly;
        if (result != OpenResult::ReadOnly) {
            result = OpenResult::Unusable;
            reason = writeReason;
        }
    }
    if (result == OpenResult::Damaged) {
        db.reset();  // the file must be closed before it moves
        std::string moveError;
        const std::string moved = sqlite_file::MoveAside(path, moveError);
        if (moved.empty()) {
            note(LogLevel::Error, "prefs: " + path + " is damaged (" + reason + ") and can't be moved aside: " +
                                      moveError + "; settings are kept in memory only and progress is not saved");
            return finish();
        }
        note(LogLevel::Warning, "prefs: " + path + " is damaged (" + reason + "); moved it to " + moved +
                                    " and started an empty store");
        result = openForWriting();
    }
    switch (result) {
        case OpenResult::Ok:
            store->path_ = path;
            store->db_ = std::move(db);
            store->entries_ = std::move(entries);
            break;
        case OpenResult::ReadOnly:
            note(LogLevel::Error, "prefs: " + path + " can't be written" +
                                      (writeReason.empty() ? std::string(" (read-only)") : " (" + writeReason + ")") +
                                      "; the saved settings are read, changes are kept in memory only");
            store->path_ = path;
            store->readOnly_ = true;
            store->entries_ = std::move(entries);
            break;
        case OpenResult::Damaged:
        case OpenResult::Unusable:
            note(LogLevel::Error, "prefs: can't open " + path + ": " + reason + "; settings are kept in memory only and progress is not saved");
            break;
    }
    return finish();
}

bool PrefsStore::HasKey(const std::string& key) const { return entries_.find(key) != entries_.end(); }

int PrefsStore::GetInt(const std::string& key, int def) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == PrefKind::Int ? it->second.intValue : def;
}

std::string PrefsStore::GetString(const std::string& key, const std::string& def) const {
    const auto it = entries_.find(key);
    return it != entries_.end() && it->second.kind == PrefKind::String ? it->second.stringValue : def;
}

bool PrefsStore::SetInt(const std::string& key, int value) {
    Value v;
    v.intValue = value;
    return Put(key, std::move(v));
}

bool PrefsStore::SetString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = PrefKind::String;
    v.stringValue = value;
    return Put(key, std::move(v));
}

bool PrefsStore::Put(const std::string& key, Value value) {
    const auto it = entries_.find(key);
    // Already stored: spare the disk a sync. After a failed write the file may lack it, so write.
    if (!writeFailing_ && it != entries_.end() && it->second == value) return db_ != nullptr;
    bool written = false;
    if (db_) {
        sqlite3_stmt* st = db_->put;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value.kind == PrefKind::Int) {
            sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 3, value.intValue);
        } else {
            sqlite3_bind_text(st, 2, "string", -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, value.stringValue.data(), static_cast<int>(value.stringValue.size()),
                              SQLITE_TRANSIENT);
        }
        written = NoteWrite(db_->Run(st), "save " + Quote(key));
    }
    // The game goes on with the new value even when the disk refused it.
    if (it != entries_.end())
        it->second = std::move(value);
    else
        entries_.emplace(key, std::move(value));
    return written;
}

bool PrefsStore::DeleteKey(const std::string& key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return db_ != nullptr;
    bool written = false;
    if (db_) {
        sqlite3_bind_text(db_->remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        written = NoteWrite(db_->Run(db_->remove), "delete " + Quote(key));
    }
    entries_.erase(it);
    return written;
}

bool PrefsStore::DeleteAll() {
    const bool written = db_ && NoteWrite(db_->Run(db_->removeAll), "delete all entries");
    entries_.clear();
    return written;
}

bool PrefsStore::NoteWrite(bool ok, const std::string& what) {
    if (ok) {
        writeFailing_ = false;
        return true;
    }
    lastWriteError_ = "can't " + what + " in " + path_ + ": " + db_->Error();
    if (writeFailing_) return false;
    writeFailing_ = true;
    Log::Error("prefs: " + lastWriteError_ + "; the change is kept in memory only");
    return false;
}

std::vector<PrefEntry> PrefsStore::List() const {
    std::vector<PrefEntry> out;
    out.reserve(entries_.size());
    for (const auto& [key, v] : entries_) out.push_back(PrefEntry{key, v.kind, v.intValue, v.stringValue});
    return out;
}

std::string DefaultSaveDir() {
    // Relative values of XDG_DATA_HOME are to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "cutboard").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return (fs::path(home) / ".local" / "share" / "cutboard").string();
    return {};
}

// ---- the process-wide store ----

namespace {
struct GlobalPrefs {
    std::unique_ptr<PrefsStore> store;
    bool open = false;
};
GlobalPrefs& Global() {
    static GlobalPrefs g;
    return g;
}
}  // namespace

void Prefs::Open(const std::string& saveDir) {
    GlobalPrefs& g = Global();
    g.store.reset();  // close the old file first: it may be the very file being opened
    g.store = PrefsStore::Open(saveDir);
    g.open = true;
}

void Prefs::Close() {
    GlobalPrefs& g = Global();
    g.store.reset();
    g.open = false;
}

bool Prefs::IsOpen() { return Global().open; }

PrefsStore& Prefs::Store() {
    GlobalPrefs& g = Global();
    if (!g.store) g.store = PrefsStore::InMemory();
    return *g.store;
}

bool Prefs::HasKey(const std::string& key) { return Store().HasKey(key); }
int Prefs::GetInt(const std::string& key, int def) { return Store().GetInt(key, def); }
std::string Prefs::GetString(const std::string& key, const std::string& def) { return Store().GetString(key, def); }
bool Prefs::SetInt(const std::string& key, int value) { return Store().SetInt(key, value); }
bool Prefs::SetString(const std::string& key, const std::string& value) { return Store().SetString(key, value); }
bool Prefs::DeleteKey(const std::string& key) { return Store().DeleteKey(key); }
bool Prefs::DeleteAll() { return Store().DeleteAll(); }

}  // namespace engine
