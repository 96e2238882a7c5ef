// The framework's progress record under "PlayerData": loaded at first use, saved at every
// change; a missing, empty or damaged entry starts a new game.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "framework/playerstats/player_statistics.h"
#include "framework/playerstats/save_util.h"

using Kobu::PlayerStats::PlayerStatistics;
using Kobu::PlayerStats::SaveUtil;

namespace {

// Checks a level counter that lives in static state and is mirrored as JSON text in the
// preferences. Both outlast a single test, so the fixture clears them before and after. A test
// writes the stored text first and then calls Level or UpLevel, because the first such call loads
// the record and later edits to the store go unseen. The last test uses SaveUtil directly, under a
// key of its own.
class PlayerStats : public ::testing::Test {
protected:
    PlayerStats() {
        engine::Prefs::DeleteAll();
        PlayerStatistics::ResetForTests();
    }
    ~PlayerStats() override {
        engine::Prefs::DeleteAll();
        PlayerStatistics::ResetForTests();
    }
    // The fallback text tells a missing key from one that holds an empty string.
    static std::string Stored() { return engine::Prefs::GetString("PlayerData", "(absent)"); }
};

}  // namespace

TEST_F(PlayerStats, FirstUseWithoutARecordStartsANewGame) {
    // Has to be in place before Level() is called, since that call loads the record and logs.
    engine::LogCapture log;
    EXPECT_EQ(PlayerStatistics::Level(), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
    EXPECT_EQ(log.Lines()[0].text, "NEW GAME STARTED");
    // Merely reading the level has already written the new record.
    EXPECT_EQ(Stored(), R"({"level":0})");
}

TEST_F(PlayerStats, FirstUseWithAStoredRecordLogsNothingAndWritesItBack) {
    // The extra spaces are deliberate: they're gone from the text compared below, which shows that
    // the record was written back and not just left alone.
    engine::Prefs::SetString("PlayerData", R"({ "level" : 4 })");
    engine::LogCapture log;
    EXPECT_EQ(PlayerStatistics::Level(), 4);
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(Stored(), R"({"level":4})");
}

TEST_F(PlayerStats, EveryLevelUpIsSavedAtOnce) {
    PlayerStatistics::UpLevel();
    EXPECT_EQ(PlayerStatistics::Level(), 1);
    EXPECT_EQ(Stored(), R"({"level":1})");
    PlayerStatistics::UpLevel();
    EXPECT_EQ(PlayerStatistics::Level(), 2);
    EXPECT_EQ(Stored(), R"({"level":2})");
}

TEST_F(PlayerStats, TheStoreIsReadOnlyAtFirstUse) {
    EXPECT_EQ(PlayerStatistics::Level(), 0);
    engine::Prefs::SetString("PlayerData", R"({"level":9})");
    EXPECT_EQ(PlayerStatistics::Level(), 0);
    // Counts from the 0 in memory, so the save puts 1 over the 9.
    PlayerStatistics::UpLevel();
    EXPECT_EQ(Stored(), R"({"level":1})");
}

TEST_F(PlayerStats, AnEmptyOrDamagedEntryStartsANewGame) {
    struct Case {
        const char* name;
        std::string stored;
        // Whether a warning naming the key is expected. An empty entry counts as no record, not as
        // damage, and passes silently.
        bool warned;
    };
    for (const Case& c : {Case{"empty", "", false}, Case{"not JSON", "level=3", true},
                          Case{"not an object", "[3]", true}, Case{"level is text", R"({"level":"3"})", true},
                          Case{"level has a fraction", R"({"level":2.5})", true},
                          Case{"cut short", R"({"level":)", true}}) {
        SCOPED_TRACE(c.name);
        // Without this, the second case would get the record loaded by the first, and its stored
        // text would never be read.
        PlayerStatistics::ResetForTests();
        engine::Prefs::SetString("PlayerData", c.stored);
        engine::LogCapture log;
        EXPECT_EQ(PlayerStatistics::Level(), 0);
        EXPECT_TRUE(log.Contains("NEW GAME STARTED"));
        // The new game line is logged in all cases, so only a line at warning level that mentions
        // the key counts.
        bool warned = false;
        for (const engine::LogLine& line : log.Lines())
            if (line.level == engine::LogLevel::Warning && line.text.find("PlayerData") != std::string::npos) warned = true;
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(Stored(), R"({"level":0})");
    }
}

TEST_F(PlayerStats, AnIntegerUnderTheKeyIsNoRecord) {
    // The key exists but holds a number, not text. It's treated like a missing record, without
    // trying to take 7 as the level, and the new record then replaces it.
    engine::Prefs::SetInt("PlayerData", 7);
    engine::LogCapture log;
    EXPECT_EQ(PlayerStatistics::Level(), 0);
    EXPECT_TRUE(log.Contains("NEW GAME STARTED"));
    EXPECT_EQ(Stored(), R"({"level":0})");
}

TEST(SaveUtil, NoValueIsStoredAsTheEmptyStringAndReadsBackAsNone) {
    engine::Prefs::SetString("SaveUtilTest", "something");
    // The optional is spelled out with its type, as a bare nullopt wouldn't tell the template what
    // it holds. The old text is overwritten with "", so the key stays present.
    SaveUtil::SetObjectValue("SaveUtilTest", std::optional<PlayerStatistics::Data>());
    EXPECT_EQ(engine::Prefs::GetString("SaveUtilTest", "(absent)"), "");
    EXPECT_FALSE(SaveUtil::GetObjectValue<PlayerStatistics::Data>("SaveUtilTest").has_value());

    SaveUtil::SetObjectValue("SaveUtilTest", PlayerStatistics::Data{12});
    const auto back = SaveUtil::GetObjectValue<PlayerStatistics::Data>("SaveUtilTest");
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->level, 12);
    // This test doesn't use the fixture, so it removes its key itself.
    engine::Prefs::DeleteKey("SaveUtilTest");
}
