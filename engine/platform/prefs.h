#pragma once
// The persistent key-value store: integers and strings by key, kept in "prefs.sqlite" in the
// save directory. Every write is committed and synced before it returns, so a crash right
// after a Set loses nothing. A damaged file is moved aside and an empty store takes its place;
// a save directory that can't be used leaves the store in memory. Neither ever stops the game.
//
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class PrefKind { Int, String };

struct PrefEntry {
    std::string key;
    PrefKind kind = PrefKind::Int;
    int intValue = 0;         // when kind is Int
    std::string stringValue;  // when kind is String
};

class PrefsStore {
public:
    // The store in `saveDir`/prefs.sqlite; the directory is created if missing. Never null: when
    // the file can't be used the store lives in memory. `warning`, if given, receives the text of
    // any warning or error that was logged while opening (empty when all went well).
    static std::unique_ptr<PrefsStore> Open(const std::string& saveDir, std::string* warning = nullptr);
    // A store that keeps nothing beyond the process.
    static std::unique_ptr<PrefsStore> InMemory();

    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    bool HasKey(const std::string& key) const;
    // The value under `key`, or `def` when there is none or it holds the other kind.
    int GetInt(const std::string& key, int def = 0) const;
    std::string GetString(const std::string& key, const std::string& def = "") const;

    // A key holds one value of one kind: setting an integer replaces a string and vice versa.
    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    // Every entry, sorted by key (byte order).
    std::vector<PrefEntry> List() const;

    // The database file; empty for a store in memory.
    const std::string& path() const { return path_; }
    bool InMemoryOnly() const { return db_ == nullptr; }

private:
    struct Database;  // the open file and its prepared statements
    struct Value {
        PrefKind kind = PrefKind::Int;
        int intValue = 0;
        std::string stringValue;
        bool operator==(const Value&) const = default;
    };

    PrefsStore();
    void Put(const std::string& key, Value value);
    void NoteWrite(bool ok, const std::string& what);

    std::string path_;
    std::unique_ptr<Database> db_;
    // Every entry, loaded at open: reads never touch the file.
    std::map<std::string, Value, std::less<>> entries_;
    bool writeFailing_ = false;  // so a failing disk logs once, not at every write
};

// The save directory used when none is given: $XDG_DATA_HOME/cutboard, else
// $HOME/.local/share/cutboard; empty when neither variable is set.
std::string DefaultSaveDir();

// The process-wide store that game code uses. Until Open is called (and after Close) calls go
// to a store in memory, which is dropped when a file store is opened.
namespace Prefs {
void Open(const std::string& saveDir);
void Close();
bool IsOpen();
PrefsStore& Store();

bool HasKey(const std::string& key);
int GetInt(const std::string& key, int def = 0);
std::string GetString(const std::string& key, const std::string& def = "");
void SetInt(const std::string& key, int value);
void SetString(const std::string& key, const std::string& value);
void DeleteKey(const std::string& key);
void DeleteAll();
}  // namespace Prefs

}  // namespace engine
