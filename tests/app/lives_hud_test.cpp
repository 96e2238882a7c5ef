// The HUD's lives on the shipped data, through the executable: the allowed misses count down as
// objects pass uncut and the hearts as bad cuts are made, each change animated, and the first
// level lets a first-time player survive two objects that pass.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dump_json.h"
#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
using nlohmann::json;
using testing_app::DumpedChild;
using testing_app::DumpedComponent;

namespace {

struct Sample {
    double t = 0;
    json lives;
};

int Value(const Sample& s, const char* what) { return DumpedComponent(s.lives, "ULives")[what].get<int>(); }

// Plays the stored level with `script` plus a dump of the lives every `step` seconds.
struct LevelRun {
    testing_app::RunOutput out;
    std::vector<Sample> samples;
    json result;
};

LevelRun Play(int storedLevel, const std::string& script, double seconds, double step = 0.1) {
    TempDir dir;
    const std::string save = (dir.path() / "save").string();
    EXPECT_EQ(RunCutboard({"prefs", "--save-dir", save, "set", "CurrentLevel", std::to_string(storedLevel)}).exitCode, 0);
    std::string s = script;
    std::vector<double> times;
    for (double t = 1.0; t < seconds; t += step) {
        times.push_back(t);
        s += std::to_string(t) + " dump /GameCanvas/HUD/Lives\n";
    }
    const auto file = dir.path() / "script.txt";
    WriteFile(file, s);
    LevelRun run;
    run.out = RunCutboard({"--headless", "--scene", "Gameplay", "--seconds", std::to_string(seconds), "--levels", "1",
                           "--script", file.string(), "--save-dir", save});
    const auto dumps = testing_app::Dumps(run.out);
    for (size_t i = 0; i < dumps.size() && i < times.size(); ++i) run.samples.push_back({times[i], dumps[i]});
    const auto results = run.out.LinesStartingWith("RESULT ");
    if (!results.empty()) run.result = json::parse(results.back().substr(7));
    return run;
}

// The times at which `what` changed, and the values it took.
std::vector<std::pair<double, int>> Changes(const LevelRun& run, const char* what) {
    std::vector<std::pair<double, int>> out;
    for (const Sample& s : run.samples)
        if (out.empty() || out.back().second != Value(s, what)) out.emplace_back(s.t, Value(s, what));
    return out;
}

}  // namespace

TEST(LivesHud, ObjectsThatPassCountTheMissesDownAndTheFirstLevelSurvivesTwo) {
    // The first level, and nothing cut after the press that starts it.
    const LevelRun run = Play(0, "0.5 tap\n", 60);
    ASSERT_EQ(run.out.exitCode, 0) << run.out.err;
    ASSERT_FALSE(run.samples.empty()) << run.out.out;
    EXPECT_EQ(Value(run.samples.front(), "maxMisses"), 3);
    EXPECT_EQ(Value(run.samples.front(), "maxHitPoints"), 2);

    const auto misses = Changes(run, "missesLeft");
    ASSERT_EQ(misses.size(), 4u) << run.out.out;
    for (size_t i = 0; i < misses.size(); ++i) EXPECT_EQ(misses[i].second, 3 - static_cast<int>(i));
    for (const Sample& s : run.samples) {
        // The count on the screen is the count the widget holds; hit points are untouched.
        const json& count = DumpedChild(DumpedChild(s.lives, "Misses"), "Count");
        EXPECT_EQ(DumpedComponent(count, "Text")["text"], std::to_string(Value(s, "missesLeft")));
        EXPECT_EQ(Value(s, "hitPoints"), 2);
    }
    // Two objects passed and the level played on; the third ended it.
    ASSERT_TRUE(run.result.is_object()) << run.out.out;
    EXPECT_TRUE(run.result["failed"].get<bool>());
    EXPECT_EQ(run.result["cuts"]["Bad"], 3);
    const double lostAt = run.result["seconds"].get<double>();
    EXPECT_GT(misses[3].first, misses[2].first + 2.0) << "the level goes on for a while after the second";
    EXPECT_LT(misses[3].first, lostAt + 0.01);
    for (const Sample& s : run.samples) {
        if (s.t < misses[3].first) {
            EXPECT_TRUE(s.lives["active"].get<bool>()) << "the HUD shows while the level plays, at " << s.t;
        }
    }
}

TEST(LivesHud, BadCutsTakeHeartsThatPopAndFade) {
    // The third level (the first with decoys), tapped every half second: the decoys are cut too.
    std::string spam;
    for (int i = 2; i < 60; ++i) spam += std::to_string(i * 0.5) + " tap\n";
    const LevelRun run = Play(2, spam, 30, 0.05);
    ASSERT_EQ(run.out.exitCode, 0) << run.out.err;
    const auto hp = Changes(run, "hitPoints");
    ASSERT_EQ(hp.size(), 3u) << run.out.out;
    EXPECT_EQ(hp[0].second, 2);
    EXPECT_EQ(hp[1].second, 1);
    EXPECT_EQ(hp[2].second, 0);
    ASSERT_TRUE(run.result.is_object());
    EXPECT_TRUE(run.result["failed"].get<bool>());
    EXPECT_EQ(run.result["hp"], 0);

    // The right heart goes first: a moment after the bad cut it is swelling, rising and
    // fading, and the other is whole.
    const auto at = [&](double t) -> const json& {
        for (const Sample& s : run.samples)
            if (s.t >= t) return s.lives;
        return run.samples.back().lives;
    };
    const json& mid = DumpedChild(at(hp[1].first + 0.2), "Heart2");
    ASSERT_TRUE(mid.is_object());
    const json& midFilled = DumpedChild(mid, "Filled");
    const double midAlpha = DumpedComponent(midFilled, "Image")["color"][3].get<double>();
    EXPECT_GT(midAlpha, 0.05);
    EXPECT_LT(midAlpha, 0.95);
    EXPECT_GT(DumpedComponent(midFilled, "RectTransform")["anchoredPosition"][1].get<double>(), 1.0) << "it rises";
    const double socketWidth = DumpedComponent(mid, "RectTransform")["screenRect"][2].get<double>();
    EXPECT_GT(DumpedComponent(midFilled, "RectTransform")["screenRect"][2].get<double>(), socketWidth * 1.05) << "it swells";
    EXPECT_EQ(DumpedComponent(DumpedChild(DumpedChild(at(hp[1].first + 0.2), "Heart"), "Filled"), "Image")["color"][3], 1.0);

    // Once both are over, both hearts are gone and their empty sockets stay.
    const json& end = at(hp[2].first + 0.8);
    for (const char* heart : {"Heart", "Heart2"}) {
        EXPECT_TRUE(DumpedChild(end, heart)["active"].get<bool>()) << heart;
        EXPECT_EQ(DumpedComponent(DumpedChild(DumpedChild(end, heart), "Filled"), "Image")["color"][3], 0.0) << heart;
    }
    EXPECT_EQ(Value({0, end}, "missesLeft"), 3) << "a bad cut is not a miss";
}

// The casual player's model may let two objects pass on the first level and still win it.
TEST(LivesHud, TheSloppyBotWinsTheFirstLevelAfterTwoObjectsPassed) {
    int twoPassedWins = 0;
    for (int seed = 1; seed <= 12 && twoPassedWins == 0; ++seed) {
        TempDir dir;
        const auto r = RunCutboard({"--headless", "--scene", "Gameplay", "--autoplay=sloppy", "--slip-chance", "0.3",
                                    "--seed", std::to_string(seed), "--levels", "1", "--save-dir", dir.str()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto results = r.LinesStartingWith("RESULT ");
        ASSERT_EQ(results.size(), 1u) << r.out;
        const json result = json::parse(results[0].substr(7));
        // The first level has no decoys: with the knife's hit points whole, every "Bad" is an
        // object that passed.
        if (result["won"].get<bool>() && result["hp"] == 2 && result["cuts"]["Bad"] == 2) {
            EXPECT_EQ(result["missesLeft"], 1);
            ++twoPassedWins;
        }
    }
    EXPECT_GT(twoPassedWins, 0) << "no seed let exactly two objects pass and still won";
}

// A level that lets any number of objects pass (0) shows no count, and an uncut object there
// changes nothing on the HUD; the hearts stay.
TEST(LivesHud, ALevelWithoutALimitOfMissesShowsNoCount) {
    TempDir dir;
    const auto data = testing_app::CopyShippedData(dir);
    const auto levelFile = data / "levels/level_01.json";
    json level = json::parse(testing_app::ReadFile(levelFile));
    level["components"][0]["maxObjectsToNotCut"] = 0;
    WriteFile(levelFile, level.dump(2));
    const auto script = dir.path() / "script.txt";
    WriteFile(script, "0.5 tap\n2 dump /GameCanvas/HUD/Lives\n25 dump /GameCanvas/HUD/Lives\n");
    const auto r = RunCutboard({"--headless", "--data", data.string(), "--scene", "Gameplay", "--seconds", "26",
                                "--script", script.string(), "--save-dir", (dir.path() / "save").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = testing_app::Dumps(r);
    ASSERT_EQ(dumps.size(), 2u) << r.out;
    for (const json& lives : dumps) {
        EXPECT_FALSE(DumpedChild(lives, "Misses")["active"].get<bool>());
        EXPECT_TRUE(DumpedChild(lives, "Heart")["active"].get<bool>());
        EXPECT_EQ(DumpedComponent(lives, "ULives")["maxMisses"], 0);
    }
    const auto results = r.LinesStartingWith("RESULT ");
    ASSERT_EQ(results.size(), 1u);
    const json result = json::parse(results[0].substr(7));
    EXPECT_GE(result["cuts"]["Bad"].get<int>(), 3) << "objects passed";
    EXPECT_FALSE(result["failed"].get<bool>());
}
