// A level played headless from the press that starts it to a win or a loss, with scripted taps
// and with the bot, through the executable and the shipped templates. The level itself is a
// fixture, so that retuning the shipped levels does not move these times.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <future>

#include "run_cutboard.h"
#include "test_level.h"

using testing_app::CopyShippedData;
using testing_app::ReadFile;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;

namespace {

using testing_app::kLevel;


class LevelPlay : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = CopyShippedData(dir_);
        WriteFile(data_ / "levels/level_01.json", kLevel);
    }

    // Runs the level for `seconds` with a script after the press that starts play (`start`);
    // returns the RESULT document and keeps stdout.
    nlohmann::json Play(const std::string& script, double seconds, std::vector<std::string> extra = {},
                        const std::string& start = testing_app::kStartPlay) {
        TempDir save;
        WriteFile(dir_.path() / "script.txt", start + script);
        std::vector<std::string> args{"--headless", "--data", data_.string(), "--save-dir", save.str(), "--seconds",
                                      std::to_string(seconds), "--script", (dir_.path() / "script.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        last_ = RunCutboard(args);
        EXPECT_EQ(last_.exitCode, 0) << last_.err;
        const auto lines = last_.LinesStartingWith("RESULT ");
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines[0].substr(7));
    }

    TempDir dir_;
    fs::path data_;
    testing_app::RunOutput last_;
};

int Cuts(const nlohmann::json& r, const char* kind) { return r["cuts"][kind].get<int>(); }

TEST_F(LevelPlay, TapWithNothingUnderTheKnifeIsAMissAndLogsNothing) {
    const auto r = Play("2 tap\n", 3);
    EXPECT_EQ(Cuts(r, "Miss"), 1);
    EXPECT_EQ(r["hp"], 2);
    for (const auto& line : last_.Lines()) EXPECT_NE(line, "Miss");
}

TEST_F(LevelPlay, TapsCloserThanTheRearmCutOnce) {
    auto r = Play("7.9 tap\n8.2 tap\n", 9);
    EXPECT_EQ(Cuts(r, "Perfect"), 1);
    EXPECT_EQ(Cuts(r, "Miss"), 0);  // the second tap was ignored entirely
    EXPECT_EQ(last_.LinesStartingWith("Perfect").size(), 1u);  // the dispatched cut's log line

    r = Play("7.9 tap\n8.5 tap\n", 9);  // re-armed: handled, and the object is already cut
    EXPECT_EQ(Cuts(r, "Perfect"), 1);
    EXPECT_EQ(Cuts(r, "Miss"), 1);
}

TEST_F(LevelPlay, ATapHalfASecondAfterTheAcceptedOneIsHandledAtEveryFrameTime) {
    // At 0.01 s the second tap comes 50 frames later, whose times sum to a rounding under 0.5 s.
    // At 0.1 s frames the menu takes presses from 0.5 s on.
    for (const char* dt : {"0.01", "0.02", "0.025", "0.05", "0.1", "0.016666666666666666"}) {
        const auto r = Play("2 tap\n2.5 tap\n", 3, {"--dt", dt}, "0.5 tap\n");
        EXPECT_EQ(Cuts(r, "Miss"), 2) << "--dt " << dt;
    }
    const auto r = Play("2 tap\n2.48 tap\n", 3, {"--dt", "0.01"}, "0.5 tap\n");
    EXPECT_EQ(Cuts(r, "Miss"), 1) << "a tap under 0.5 s after the accepted one is ignored";
}

TEST_F(LevelPlay, WrongColourCostsHitPointsAndTheSecondFailsAfterTheDelay) {
    auto r = Play("18.3 tap\n", 19);
    EXPECT_EQ(r["hp"], 1);
    EXPECT_GE(Cuts(r, "Bad"), 1);
    EXPECT_FALSE(r["ended"].get<bool>());

    r = Play("18.3 tap\n33.9 tap\n", 34.8);  // failure requested at 33.9, not yet announced
    EXPECT_EQ(r["hp"], 0);
    EXPECT_FALSE(r["ended"].get<bool>());
    r = Play("18.3 tap\n33.9 tap\n", 35.0);
    EXPECT_TRUE(r["ended"].get<bool>());
    EXPECT_TRUE(r["failed"].get<bool>());
    EXPECT_FALSE(r["won"].get<bool>());
}

TEST_F(LevelPlay, ALevelsOwnAllowedMissesReplaceTheConfigurations) {
    // The same level allowing one miss: the first red object passing uncut fails it.
    std::string level = testing_app::kLevel;
    const std::string at = "\"firstPlateToSpawn\": 6,";
    ASSERT_NE(level.find(at), std::string::npos);
    level.replace(level.find(at), at.size(), at + " \"maxObjectsToNotCut\": 1,");
    WriteFile(data_ / "levels/level_01.json", level);
    const auto r = Play("", 15.0);
    EXPECT_EQ(r["missesLeft"], 0);
    EXPECT_EQ(Cuts(r, "Bad"), 1);
    EXPECT_TRUE(r["failed"].get<bool>());

    // And lint refuses a count that means nothing.
    const std::string one = "\"maxObjectsToNotCut\": 1";
    level.replace(level.find(one), one.size(), "\"maxObjectsToNotCut\": -3");
    WriteFile(data_ / "levels/level_01.json", level);
    const auto lint = RunCutboard({"levels", "lint", "--data", data_.string()});
    EXPECT_EQ(lint.exitCode, 3);
    EXPECT_NE(lint.out.find("levels/level_01.json: maxObjectsToNotCut is -3: a count of allowed misses, or -1 for the "
                            "configuration's"),
              std::string::npos)
        << lint.out << lint.err;
}

TEST_F(LevelPlay, FiveMatchingObjectsPassingUncutFailTheLevel) {
    // Red objects at entries 2, 5, 11, 14 and 20; the fifth leaves the knife at about 40.07 s.
    auto r = Play("", 40.0);
    EXPECT_EQ(r["missesLeft"], 1);
    EXPECT_EQ(Cuts(r, "Bad"), 4);
    EXPECT_FALSE(r["ended"].get<bool>());
    r = Play("", 41.2);
    EXPECT_EQ(r["missesLeft"], 0);
    EXPECT_TRUE(r["failed"].get<bool>());
    EXPECT_EQ(r["hp"], 2);  // decoys let pass cost nothing
}

TEST_F(LevelPlay, TheFinishLineWinsAfterTheDelay) {
    // The finish reaches the knife at about 49.4 s; the win is announced a second later.
    auto r = Play("", 50.3, {"--autoplay"});
    EXPECT_FALSE(r["ended"].get<bool>());
    r = Play("", 50.5, {"--autoplay"});
    EXPECT_TRUE(r["won"].get<bool>());
    EXPECT_EQ(Cuts(r, "Perfect"), 6);
    EXPECT_EQ(Cuts(r, "Bad"), 0);
    EXPECT_EQ(r["level"], 1);
}

// Every shipped level is won by the bot, with "Perfect" cuts and no "Bad" result. The levels
// run side by side, each in its own process.
TEST(ShippedLevels, TheBotWinsEveryLevel) {
    const auto levels = nlohmann::json::parse(ReadFile(fs::path(CUTBOARD_SOURCE_DATA_DIR) / "config/_Levels.json"))["levels"];
    ASSERT_GE(levels.size(), 24u);
    std::vector<std::future<testing_app::RunOutput>> runs;
    for (size_t i = 0; i < levels.size(); ++i) {
        runs.push_back(std::async(std::launch::async, [i] {
            TempDir save;
            RunCutboard({"prefs", "--save-dir", save.str(), "set", "CurrentLevel", std::to_string(i)});
            return RunCutboard({"--headless", "--save-dir", save.str(), "--seconds", "150", "--autoplay", "--levels", "1"});
        }));
    }
    for (size_t i = 0; i < levels.size(); ++i) {
        const auto out = runs[i].get();
        ASSERT_EQ(out.exitCode, 0) << out.err;
        const auto lines = out.LinesStartingWith("RESULT ");
        ASSERT_EQ(lines.size(), 1u);
        const auto r = nlohmann::json::parse(lines[0].substr(7));
        EXPECT_TRUE(r["won"].get<bool>()) << levels[i] << ": " << r.dump();
        EXPECT_EQ(r["level"], static_cast<int>(i) + 1);
        EXPECT_GT(Cuts(r, "Perfect"), 0) << levels[i];
        EXPECT_EQ(Cuts(r, "Bad"), 0) << levels[i];
    }
}

TEST(ShippedLevels, LintFindsNoErrorInTheShippedData) {
    const auto r = RunCutboard({"levels", "lint"});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("0 errors"), std::string::npos) << r.out;
}

TEST(LevelsLint, ReportsEveryBrokenRuleOfTheEntryFormat) {
    TempDir dir;
    const fs::path data = CopyShippedData(dir);
    WriteFile(data / "levels/level_02.json", R"({"name": "Level_02", "components": [{"type": "Level",
        "toolPrefab": "templates/knife.json", "gradientNumber": 99, "firstPlateToSpawn": 0,
        "objects": ["Tomato.Red", "Line.Tomato.Red", "Tomatoo.Red", "Tomato.Blue", "Tomato", "Line.Tomato",
                    "Line.Melon.Red", "Line.Tomato.Teal", ""]}]})");
    const auto r = RunCutboard({"levels", "lint", "--data", data.string()});
    EXPECT_EQ(r.exitCode, 3);
    const std::string f = "levels/level_02.json: ";
    for (const std::string& expected : {
             f + "firstPlateToSpawn is 0",
             f + "gradientNumber 99 is outside the gradient tables",
             f + "entry 0: warning: object \"Tomato.Red\" comes before any line",
             f + "entry 2: no object template named \"Tomatoo\"",
             f + "entry 3: the Tomato table has no colour \"Blue\"",
             f + "entry 4: object entry \"Tomato\" needs a colour",
             f + "entry 5: line entry \"Line.Tomato\" needs three fields",
             f + "entry 6: line entry \"Line.Melon.Red\": no colour table named \"Melon\"",
             f + "entry 7: line entry \"Line.Tomato.Teal\": the Tomato table has no colour \"Teal\"",
         })
        EXPECT_NE(r.out.find(expected), std::string::npos) << expected << "\n" << r.out;
    EXPECT_EQ(r.out.find("entry 1:"), std::string::npos);  // a sound line
    EXPECT_EQ(r.out.find("entry 8:"), std::string::npos);  // an empty board
}

TEST(LevelsLint, ATemplateWhoseNameContainsLineIsAnError) {
    TempDir dir;
    const fs::path data = CopyShippedData(dir);
    WriteFile(data / "templates/objects/lime.json", R"({"name": "LimeLine", "tag": "ObjectOnPlate"})");
    auto prefabs = nlohmann::json::parse(ReadFile(data / "config/_ObjectPrefabs.json"));
    prefabs["objects"].push_back("templates/objects/lime.json");
    WriteFile(data / "config/_ObjectPrefabs.json", prefabs.dump());
    const auto r = RunCutboard({"levels", "lint", "--data", data.string()});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.out.find("config/_ObjectPrefabs.json: entry 8: template name \"LimeLine\" contains \"Line\""),
              std::string::npos)
        << r.out;
}

}  // namespace
