#include "engine/platform/prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using engine::PrefKind;
using engine::PrefsStore;

namespace {

class PrefsTest : public ::testing::Test {
protected:
    std::unique_ptr<PrefsStore> OpenStore(std::string* warning = nullptr) {
        return PrefsStore::Open(dir.path(), warning);
    }
    std::string DbPath() const { return dir / "prefs.sqlite"; }

    // Files in the save directory whose name starts with `prefix`.
    std::vector<std::string> FilesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir.path()))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Any warning line that names both the damaged file and where it went.
    static bool WarnsNaming(const LogCapture& log, const std::string& a, const std::string& b) {
        for (const auto& line : log.Lines())
            if (line.level == LogLevel::Warning && line.text.find(a) != std::string::npos &&
                line.text.find(b) != std::string::npos)
                return true;
        return false;
    }

    TempDir dir;
};

TEST_F(PrefsTest, ValuesSurviveReopening) {
    struct Case {
        std::string key;
        bool isInt;
        int i;
        std::string s;
    };
    const std::vector<Case> cases = {
        {"CurrentLevel", true, 7, ""},
        {"min", true, INT_MIN, ""},
        {"max", true, INT_MAX, ""},
        {"zero", true, 0, ""},
        {"PlayerData", false, 0, "{\"level\":4}"},
        {"empty", false, 0, ""},
        {"digits", false, 0, "123"},  // must stay a string, not become a number
        {"nul", false, 0, std::string("a\0b", 3)},
        {"utf8", false, 0, "\xc3\xa9t\xc3\xa9 \xe2\x9c\x82"},
        {"'); DROP TABLE prefs; --", true, 1, ""},
        {"", false, 0, "empty key"},
        {std::string("k\0ey", 4), true, 5, ""},
    };
    {
        std::string warning = "unset";
        auto store = OpenStore(&warning);
        EXPECT_EQ(warning, "");
        EXPECT_FALSE(store->InMemoryOnly());
        EXPECT_EQ(store->path(), DbPath());
        for (const Case& c : cases) {
            if (c.isInt)
                store->SetInt(c.key, c.i);
            else
                store->SetString(c.key, c.s);
        }
    }
    auto store = OpenStore();
    ASSERT_EQ(store->List().size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE("key " + c.key);
        ASSERT_TRUE(store->HasKey(c.key));
        if (c.isInt) {
            EXPECT_EQ(store->GetInt(c.key, -99), c.i);
            EXPECT_EQ(store->GetString(c.key, "def"), "def");
        } else {
            EXPECT_EQ(store->GetString(c.key, "def"), c.s);
            EXPECT_EQ(store->GetInt(c.key, -99), -99);
        }
    }
}

TEST_F(PrefsTest, MissingKeysReadAsTheDefault) {
    auto store = OpenStore();
    EXPECT_FALSE(store->HasKey("accepted"));
    EXPECT_EQ(store->GetInt("accepted"), 0);
    EXPECT_EQ(store->GetInt("accepted", 3), 3);
    EXPECT_EQ(store->GetString("PlayerData"), "");
    EXPECT_EQ(store->GetString("PlayerData", "x"), "x");
}

TEST_F(PrefsTest, SettingTheOtherKindReplacesTheValue) {
    {
        auto store = OpenStore();
        store->SetString("k", "text");
        store->SetInt("k", 5);
        EXPECT_EQ(store->GetInt("k"), 5);
        EXPECT_EQ(store->GetString("k", "none"), "none");
        store->SetString("j", "x");
        store->SetInt("j", 1);
        store->SetString("j", "back to text");
    }
    auto store = OpenStore();
    const auto list = store->List();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].key, "j");
    EXPECT_EQ(list[0].kind, PrefKind::String);
    EXPECT_EQ(list[0].stringValue, "back to text");
    EXPECT_EQ(store->GetInt("j", -1), -1);
    EXPECT_EQ(list[1].key, "k");
    EXPECT_EQ(list[1].kind, PrefKind::Int);
    EXPECT_EQ(list[1].intValue, 5);
}

TEST_F(PrefsTest, DeletesAreDurable) {
    {
        auto store = OpenStore();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        store->SetString("c", "3");
        store->DeleteKey("b");
        store->DeleteKey("never there");
        EXPECT_FALSE(store->HasKey("b"));
    }
    {
        auto store = OpenStore();
        EXPECT_TRUE(store->HasKey("a"));
        EXPECT_FALSE(store->HasKey("b"));
        EXPECT_TRUE(store->HasKey("c"));
        store->DeleteAll();
        EXPECT_TRUE(store->List().empty());
        store->SetInt("after", 9);  // the store is still usable after emptying it
    }
    auto store = OpenStore();
    ASSERT_EQ(store->List().size(), 1u);
    EXPECT_EQ(store->GetInt("after"), 9);
}

TEST_F(PrefsTest, ListIsSortedByKeyBytes) {
    const std::vector<std::string> sorted = {"", "B", "CurrentLevel", "CurrentLoopLevel", "a", "aa", "b", "\xc3\xa9"};
    {
        auto store = OpenStore();
        for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) store->SetInt(*it, 1);
    }
    auto store = OpenStore();
    std::vector<std::string> keys;
    for (const auto& e : store->List()) keys.push_back(e.key);
    EXPECT_EQ(keys, sorted);
}

TEST_F(PrefsTest, MakesTheSaveDirectoryWithItsParents) {
    const std::string deep = dir / "a/b/c";
    {
        auto store = PrefsStore::Open(deep);
        EXPECT_FALSE(store->InMemoryOnly());
        store->SetInt("x", 1);
    }
    EXPECT_TRUE(fs::exists(deep + "/prefs.sqlite"));
    EXPECT_EQ(PrefsStore::Open(deep)->GetInt("x"), 1);
}

TEST_F(PrefsTest, AnUnusableSaveDirectoryFallsBackToMemory) {
    dir.Write("plainfile", "not a directory");
    LogCapture log;
    std::string warning;
    auto store = PrefsStore::Open(dir / "plainfile/save", &warning);
    EXPECT_TRUE(store->InMemoryOnly());
    EXPECT_EQ(store->path(), "");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(dir / "plainfile/save"), std::string::npos);
    EXPECT_EQ(warning, log.Lines()[0].text);
    store->SetInt("k", 4);
    EXPECT_EQ(store->GetInt("k"), 4);
}

TEST_F(PrefsTest, AnEmptyFileIsAnEmptyStore) {
    dir.Write("prefs.sqlite", "");
    LogCapture log;
    auto store = OpenStore();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(store->InMemoryOnly());
    store->SetInt("k", 1);
    EXPECT_EQ(OpenStore()->GetInt("k"), 1);
}

// ---- damaged files ----

struct Damage {
    const char* name;
    std::function<void(const std::string& dbPath)> apply;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

void Exec(sqlite3* db, const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

void WithDatabase(const std::string& path, const std::function<void(sqlite3*)>& f) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    f(db);
    sqlite3_close(db);
}

class DamagedPrefsTest : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedPrefsTest, IsMovedAsideWithAWarningAndAnEmptyStoreTakesItsPlace) {
    GetParam().apply(DbPath());
    const std::string damagedBytes = ReadFile(DbPath());

    LogCapture log;
    std::string warning;
    {
        auto store = OpenStore(&warning);
        EXPECT_FALSE(store->InMemoryOnly());
        EXPECT_TRUE(store->List().empty());
        store->SetInt("fresh", 1);
    }
    const auto moved = FilesStartingWith("prefs.sqlite.damaged-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadFile(moved[0]) == damagedBytes) << "the damaged file was changed before it was moved";
    EXPECT_TRUE(WarnsNaming(log, DbPath(), moved[0]));
    EXPECT_NE(warning.find(moved[0]), std::string::npos);

    // The new store is a working one: it keeps what was written and raises no further warning.
    log.Clear();
    auto store = OpenStore();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store->GetInt("fresh"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedPrefsTest,
    ::testing::Values(
        Damage{"GarbageBytes",
               [](const std::string& p) {
                   std::ofstream(p, std::ios::binary) << std::string(5000, '\x5a') << "garbage";
               }},
        Damage{"ShortGarbage", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "x"; }},
        Damage{"ForeignDatabase",
               [](const std::string& p) {
                   WithDatabase(p, [](sqlite3* db) { Exec(db, "CREATE TABLE scores (name TEXT, points INTEGER)"); });
               }},
        Damage{"PrefsTableOfAnotherShape",
               [](const std::string& p) {
                   WithDatabase(p, [](sqlite3* db) {
                       Exec(db, "CREATE TABLE prefs (key TEXT, value TEXT)");
                       Exec(db, "INSERT INTO prefs VALUES ('CurrentLevel', 'x')");
                       Exec(db, "PRAGMA user_version=1");
                   });
               }},
        Damage{"OurTableUnderAnotherApplicationId",
               [](const std::string& p) {
                   PrefsStore::Open(fs::path(p).parent_path().string())->SetInt("CurrentLevel", 3);
                   WithDatabase(p, [](sqlite3* db) { Exec(db, "PRAGMA application_id=1234"); });
               }},
        Damage{"CorruptPage",
               [](const std::string& p) {
                   {
                       auto store = PrefsStore::Open(fs::path(p).parent_path().string());
                       for (int i = 0; i < 300; ++i) store->SetString("key" + std::to_string(i), std::string(100, 'v'));
                   }
                   // Page 2 is the root of the entries table; a page type byte of 0xff is invalid.
                   std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
                   f.seekp(4096);
                   f.put('\xff');
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Stores made before stores carried an application id are the game's own: read, and stamped.
TEST_F(PrefsTest, AStoreOfAnEarlierVersionKeepsItsEntriesAndGetsItsApplicationId) {
    auto id = [&] {
        int value = -1;
        WithDatabase(DbPath(), [&](sqlite3* db) {
            sqlite3_exec(db, "PRAGMA application_id", [](void* out, int, char** v, char**) {
                *static_cast<int*>(out) = std::atoi(v[0]);
                return 0;
            }, &value, nullptr);
        });
        return value;
    };
    PrefsStore::Open(dir.path())->SetInt("CurrentLevel", 7);
    const int stamped = id();
    EXPECT_NE(stamped, 0);
    WithDatabase(DbPath(), [](sqlite3* db) { Exec(db, "PRAGMA application_id=0"); });
    LogCapture log;
    auto store = OpenStore();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(store->GetInt("CurrentLevel"), 7);
    EXPECT_TRUE(FilesStartingWith("prefs.sqlite.damaged-").empty());
    store.reset();
    EXPECT_EQ(id(), stamped);
}

TEST_F(PrefsTest, TheWriteAheadLogMovesWithTheDamagedFile) {
    dir.Write("prefs.sqlite", std::string(4096, '\x01'));
    dir.Write("prefs.sqlite-wal", "stale log");
    auto store = OpenStore();
    store.reset();
    const auto moved = FilesStartingWith("prefs.sqlite.damaged-");
    ASSERT_EQ(moved.size(), 2u);
    EXPECT_EQ(ReadFile(moved[1]), "stale log");
    EXPECT_EQ(moved[1], moved[0] + "-wal");
}

TEST_F(PrefsTest, TwoDamagedFilesInARowAreBothKept) {
    dir.Write("prefs.sqlite", "first damage, not a database at all........");
    OpenStore().reset();
    dir.Write("prefs.sqlite", "second damage, not a database either.......");
    OpenStore().reset();
    const auto moved = FilesStartingWith("prefs.sqlite.damaged-");
    ASSERT_EQ(moved.size(), 2u);
    std::vector<std::string> contents = {ReadFile(moved[0]), ReadFile(moved[1])};
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents[0], "first damage, not a database at all........");
    EXPECT_EQ(contents[1], "second damage, not a database either.......");
}

// ---- durability ----

TEST_F(PrefsTest, AWriteSurvivesTheProcessBeingKilledRightAfterIt) {
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto store = PrefsStore::Open(dir.path());
        for (int i = 0; i < 20; ++i) store->SetInt("n" + std::to_string(i), i * 10);
        store->SetString("PlayerData", "{\"level\":3}");
        store->SetInt("n0", -1);  // an overwrite, the very last thing before the kill
        kill(getpid(), SIGKILL);
        _exit(1);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    auto store = OpenStore();
    EXPECT_EQ(store->GetString("PlayerData"), "{\"level\":3}");
    EXPECT_EQ(store->GetInt("n0"), -1);
    for (int i = 1; i < 20; ++i) EXPECT_EQ(store->GetInt("n" + std::to_string(i), -99), i * 10) << i;
}

// ---- the process-wide store ----

TEST_F(PrefsTest, ProcessWideStoreUsesMemoryUntilOpened) {
    engine::Prefs::Close();
    EXPECT_FALSE(engine::Prefs::IsOpen());
    engine::Prefs::SetInt("CurrentLevel", 3);
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel"), 3);
    EXPECT_TRUE(engine::Prefs::Store().InMemoryOnly());

    engine::Prefs::Open(dir.path());
    EXPECT_TRUE(engine::Prefs::IsOpen());
    EXPECT_FALSE(engine::Prefs::HasKey("CurrentLevel"));  // the memory store is not the file
    engine::Prefs::SetInt("CurrentLevel", 5);
    engine::Prefs::SetString("PlayerData", "{\"level\":1}");
    engine::Prefs::DeleteKey("PlayerData");
    engine::Prefs::Close();
    EXPECT_FALSE(engine::Prefs::IsOpen());
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel", -1), -1);

    engine::Prefs::Open(dir.path());
    EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel"), 5);
    EXPECT_FALSE(engine::Prefs::HasKey("PlayerData"));
    engine::Prefs::DeleteAll();
    engine::Prefs::Close();
    EXPECT_TRUE(PrefsStore::Open(dir.path())->List().empty());
}

TEST(DefaultSaveDir, FollowsTheDataHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    setenv("XDG_DATA_HOME", "/data/home", 1);
    setenv("HOME", "/home/player", 1);
    EXPECT_EQ(engine::DefaultSaveDir(), "/data/home/cutboard");
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(engine::DefaultSaveDir(), "/home/player/.local/share/cutboard");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DefaultSaveDir(), "/home/player/.local/share/cutboard");

    if (oldXdg) setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) setenv("HOME", savedHome.c_str(), 1); else unsetenv("HOME");
}

}  // namespace
