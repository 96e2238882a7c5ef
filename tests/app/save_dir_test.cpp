// The save directory as it is in the wild: shared by games running at once, left behind by a
// game that was killed, made of files the game did not make or can't reach. Whatever is
// there, the game plays, the commands exit with their code and a message naming the file,
// and what was saved survives.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "run_cutboard.h"
#include "support/sqlite_lock.h"

using testing_app::RunCutboard;
using testing_app::RunOutput;
using testing_app::TempDir;
namespace fs = std::filesystem;

namespace {

size_t StoredEvents(const TempDir& save) {
    const RunOutput r = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.Lines().size();
}

// Runs `count` copies of the command at once; their outputs in order.
std::vector<RunOutput> RunTogether(int count, const std::vector<std::string>& args) {
    std::vector<RunOutput> out(static_cast<size_t>(count));
    std::vector<std::thread> runs;
    for (int i = 0; i < count; ++i) runs.emplace_back([&, i] { out[static_cast<size_t>(i)] = RunCutboard(args); });
    for (auto& t : runs) t.join();
    return out;
}

// One level played sends three events: its start, its finish and the next level's start.
constexpr size_t kEventsOfOneLevel = 3;

TEST(SaveDir, EveryEventIsStoredWhileAnotherProcessHoldsTheStoreOrGamesShareIt) {
    TempDir save;
    const std::vector<std::string> play = {"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()};
    ASSERT_EQ(RunCutboard(play).exitCode, 0);
    ASSERT_EQ(StoredEvents(save), kEventsOfOneLevel);

    // Held for a second from before the game starts to after it ends.
    {
        SqliteLock lock((save.path() / "analytics.sqlite").string());
        ASSERT_TRUE(lock.held());
        lock.ReleaseAfter(1.0);
        const RunOutput r = RunCutboard(play);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("is in use by another process; events are queued until it is free"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(StoredEvents(save), 2 * kEventsOfOneLevel);

    // Eight games at once, three times over.
    for (int round = 0; round < 3; ++round)
        for (const RunOutput& r : RunTogether(8, play)) EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredEvents(save), (2 + 24) * kEventsOfOneLevel);
}

TEST(SaveDir, SettingsWrittenByManyProcessesAtOnceIntoAFreshDirectoryAllArrive) {
    for (int round = 0; round < 3; ++round) {
        TempDir save;
        std::vector<RunOutput> out(16);
        std::vector<std::thread> runs;
        for (int i = 0; i < 16; ++i)
            runs.emplace_back([&, i] {
                out[static_cast<size_t>(i)] =
                    RunCutboard({"prefs", "--save-dir", save.str(), "set", "key" + std::to_string(i), std::to_string(i)});
            });
        for (auto& t : runs) t.join();
        for (const RunOutput& r : out) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
        const RunOutput list = RunCutboard({"prefs", "--save-dir", save.str(), "list"});
        EXPECT_EQ(list.Lines().size(), 16u) << list.out;
        // None took the store another was making for someone else's file.
        for (const auto& f : fs::directory_iterator(save.path()))
            EXPECT_EQ(f.path().filename().string().find(".damaged-"), std::string::npos) << f.path();
    }
}

// A game killed in the middle of writing events: its rollback journal stays beside the store.
// Made by a child process that writes more than its page cache holds (so the journal is
// synced and the file changed) and dies before it commits.
void LeaveAnUnfinishedWrite(const fs::path& store) {
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3* db = nullptr;
        if (sqlite3_open(store.c_str(), &db) != SQLITE_OK) _exit(1);
        sqlite3_exec(db, "PRAGMA cache_size=2; BEGIN; "
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                         "INSERT INTO events (session, time, name, params) "
                         "SELECT 'killed', 'now', 'lost', hex(randomblob(1000)) FROM n",
                     nullptr, nullptr, nullptr);
        _exit(0);  // no commit, no close: as if killed
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(SaveDir, AnalyticsAreReadAfterAGameWasKilledWhileWritingThem) {
    TempDir save;
    ASSERT_EQ(RunCutboard({"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()}).exitCode, 0);
    const fs::path store = save.path() / "analytics.sqlite", journal = save.path() / "analytics.sqlite-journal";
    LeaveAnUnfinishedWrite(store);
    ASSERT_GT(fs::file_size(journal), 0u) << "no journal was left";

    // Where the journal can't be rolled back (a save directory this user may only read), the
    // commands say why, naming the file, and change nothing.
    fs::permissions(save.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& f : {store, journal})
        fs::permissions(f, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    const testing_app::RunLimits readOnly{20, -1, true};
    for (const char* command : {"export", "summary"}) {
        const RunOutput r = RunCutboard({"analytics", "--save-dir", save.str(), command}, readOnly);
        EXPECT_EQ(r.exitCode, 3) << command << ": " << r.err;
        EXPECT_EQ(r.err, "error: " + store.string() + ": a write that was cut short left " + journal.string() +
                             ", which must be rolled back before the file is read, and this process may not write "
                             "there (the game rolls it back when it next starts with write access)\n");
    }
    EXPECT_GT(fs::file_size(journal), 0u);

    // Where it may write, the unfinished write is rolled back and what was stored is read.
    for (const char* command : {"summary", "export"}) {
        const RunOutput r = RunCutboard({"analytics", "--save-dir", save.str(), command});
        EXPECT_EQ(r.exitCode, 0) << command << ": " << r.err;
        EXPECT_EQ(r.err, "");
    }
    EXPECT_FALSE(fs::exists(journal) && fs::file_size(journal) > 0);
    EXPECT_EQ(StoredEvents(save), kEventsOfOneLevel);
}

// Files in the save directory that the game can't use as files. The game plays on (settings
// in memory, said once), nothing there is changed, and each command exits with its code and a
// message naming the file.
TEST(SaveDir, StoresThatAreNoFilesLeaveTheGamePlayingAndTheCommandsNamingThem) {
    const struct Case {
        const char* what;
        const char* file;       // the store that can't be used
        bool unprivileged;      // permissions apply only to an ordinary user
        void (*make)(const fs::path& save, const fs::path& file);
    } cases[] = {
        {"prefs.sqlite a link to itself", "prefs.sqlite", false,
         [](const fs::path&, const fs::path& f) { fs::create_symlink(f.filename(), f); }},
        {"prefs.sqlite a FIFO", "prefs.sqlite", false,
         [](const fs::path&, const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0666), 0); }},
        {"a save directory of mode 000", "prefs.sqlite", true,
         [](const fs::path& save, const fs::path&) { fs::permissions(save, fs::perms::none); }},
        {"analytics.sqlite a FIFO", "analytics.sqlite", false,
         [](const fs::path&, const fs::path& f) { ASSERT_EQ(mkfifo(f.c_str(), 0666), 0); }},
        {"analytics.sqlite a link to itself", "analytics.sqlite", false,
         [](const fs::path&, const fs::path& f) { fs::create_symlink(f.filename(), f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir top;
        // An ordinary user must get as far as the save directory.
        fs::permissions(top.path(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        const fs::path save = top.path() / "save", file = save / c.file;
        fs::create_directory(save);
        c.make(save, file);
        const testing_app::RunLimits limits{20, -1, c.unprivileged};
        const std::string dir = save.string();
        const bool prefs = std::string(c.file) == "prefs.sqlite";

        RunOutput r = RunCutboard({"--headless", "--frames", "2", "--save-dir", dir}, limits);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.LinesStartingWith("RESULT ").size(), 1u) << r.out;
        size_t said = 0;
        for (const std::string& line : r.Lines())
            said += line.find("progress is not saved") != std::string::npos;
        EXPECT_EQ(said, prefs ? 1u : 0u) << r.out;
        EXPECT_NE(r.out.find(file.string()), std::string::npos) << r.out;

        r = RunCutboard({"prefs", "--save-dir", dir, "list"}, limits);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, prefs ? 1 : 0) << r.err;
        if (prefs) {
            EXPECT_NE(r.err.find("error: " + file.string() + " can't be read"), std::string::npos) << r.err;
        }
        r = RunCutboard({"prefs", "--save-dir", dir, "set", "CurrentLevel", "4"}, limits);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, prefs ? 1 : 0) << r.err;
        if (prefs) {
            EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
        }

        r = RunCutboard({"analytics", "--save-dir", dir, "export"}, limits);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.exitCode, prefs && !c.unprivileged ? 0 : 3) << r.err;
        if (!prefs) {
            EXPECT_EQ(r.err.rfind("error: " + file.string() + ": ", 0), 0u) << r.err;
        }

        // Left as it was found.
        if (!c.unprivileged) {
            std::error_code ec;
            EXPECT_NE(fs::symlink_status(file, ec).type(), fs::file_type::regular);
        }
        fs::permissions(save, fs::perms::owner_all);
    }
}

void MakeDatabase(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

int ApplicationId(const fs::path& path) {
    sqlite3* db = nullptr;
    int id = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(db, "PRAGMA application_id", [](void* out, int, char** v, char**) {
            *static_cast<int*>(out) = std::atoi(v[0]);
            return 0;
        }, &id, nullptr);
    sqlite3_close(db);
    return id;
}

// The table every version of the game has made for its events.
constexpr const char* kEventsTable =
    "CREATE TABLE events (id INTEGER PRIMARY KEY AUTOINCREMENT, session TEXT NOT NULL, time TEXT NOT NULL, "
    "name TEXT NOT NULL, params TEXT NOT NULL)";

// Another program's database where the event store belongs is not changed: the commands
// refuse it and the game moves it aside whole. A store of an earlier version of the game
// (our table, no application id) is read, and stamped by the next game.
TEST(SaveDir, AForeignDatabaseIsNeverTakenForTheEventStoreAndAnOldStoreStillIs) {
    const struct {
        const char* what;
        std::string sql;
    } foreign[] = {
        {"another program's tables", "CREATE TABLE notes (body TEXT); INSERT INTO notes VALUES ('mine');"},
        {"our table beside others", std::string(kEventsTable) + "; CREATE TABLE notes (body TEXT);"},
        {"our table under another id", std::string(kEventsTable) + "; PRAGMA application_id=1234;"},
    };
    for (const auto& c : foreign) {
        SCOPED_TRACE(c.what);
        TempDir save;
        const fs::path store = save.path() / "analytics.sqlite";
        MakeDatabase(store, c.sql);
        const std::string before = testing_app::ReadFile(store);
        RunOutput r = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
        EXPECT_EQ(r.exitCode, 3);
        EXPECT_EQ(r.err, "error: " + store.string() + ": not an event store of this game\n");
        EXPECT_EQ(testing_app::ReadFile(store), before);

        r = RunCutboard({"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("warning: analytics: " + store.string() + " is not an event store of this game; moved aside to "),
                  std::string::npos) << r.out;
        std::vector<fs::path> aside;
        for (const auto& f : fs::directory_iterator(save.path()))
            if (f.path().filename().string().rfind("analytics.sqlite.damaged-", 0) == 0) aside.push_back(f.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(testing_app::ReadFile(aside[0]), before);
        EXPECT_EQ(StoredEvents(save), kEventsOfOneLevel);
    }

    TempDir save;
    const fs::path store = save.path() / "analytics.sqlite";
    MakeDatabase(store, std::string(kEventsTable) +
                            "; INSERT INTO events (session, time, name, params) VALUES "
                            "('old', '2026-12-24T10:15:30.125Z', 'level_start', '{\"level_number\":1}');");
    ASSERT_EQ(ApplicationId(store), 0);
    EXPECT_EQ(StoredEvents(save), 1u);
    EXPECT_EQ(ApplicationId(store), 0) << "reading changes nothing";
    const RunOutput r = RunCutboard({"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.find("warning: analytics"), std::string::npos) << r.out;
    EXPECT_EQ(StoredEvents(save), 1 + kEventsOfOneLevel);
    EXPECT_NE(ApplicationId(store), 0);
}

}  // namespace
