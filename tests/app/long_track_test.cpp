// A level far longer than the stretch of track the spawner keeps laid ahead of the knife,
// played headless through the executable: only the boards in reach exist at any time, and the
// level plays as the same track laid whole at start would.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "dump_json.h"
#include "game/stage/spawner.h"
#include "run_cutboard.h"

using testing_app::CopyShippedData;
using testing_app::Dumps;
using testing_app::ReadFile;
using testing_app::RunCutboard;
using testing_app::RunLimits;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr int kLongEntries = 20000;
// Played to its end by the bot: seventeen times the boards in reach, a quarter of an hour of
// play at the speed below, and a minute or so of the sanitizer build's time.
constexpr int kPlayedEntries = 5000;

// A red line, a red target, a green decoy, a green line, a green target, a red decoy; an object
// on every other board, so the knife's half second between taps never comes in the way.
std::vector<std::string> Entries(int n) {
    const char* const pattern[] = {"Line.Tomato.Red", "", "Tomato.Red", "", "Tomato.Green", "",
                                   "Line.Tomato.Green", "", "Tomato.Green", "", "Tomato.Red", ""};
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.emplace_back(pattern[i % 12]);
    return out;
}

// Objects of the knife's colour when they reach it: the knife takes each line's colour.
int Targets(const std::vector<std::string>& entries) {
    std::string knife;
    int targets = 0;
    for (const std::string& e : entries) {
        if (e.empty()) continue;
        const std::string colour = e.substr(e.rfind('.') + 1);
        if (e.find("Line") != std::string::npos)
            knife = colour;
        else if (colour == knife)
            ++targets;
    }
    return targets;
}

int GoodCuts(const json& r) {
    return r["cuts"]["Good"].get<int>() + r["cuts"]["Perfect"].get<int>() + r["cuts"]["ReverseGood"].get<int>();
}

class LongTrack : public ::testing::Test {
protected:
    void SetUp() override { data_ = CopyShippedData(dir_); }

    // The first level's entries replaced by `entries`.
    void WriteLevel(const std::vector<std::string>& entries) {
        const json level = {{"name", "Level_01"},
                            {"components",
                             {{{"type", "Level"},
                               {"spawnTool", true},
                               {"gradientNumber", 0},
                               {"toolPrefab", "templates/knife.json"},
                               {"firstPlateToSpawn", 6},
                               {"objects", entries}}}}};
        WriteFile(data_ / "levels/level_01.json", level.dump());
    }

    // Boards ten times as fast as shipped.
    void SpeedUp() {
        json config = json::parse(ReadFile(data_ / "config/_GameConfig.json"));
        ASSERT_EQ(config["speed"], 0.6);
        config["speed"] = kSpeed;
        WriteFile(data_ / "config/_GameConfig.json", config.dump(2));
    }

    testing_app::RunOutput Run(const std::string& script, std::vector<std::string> args) {
        TempDir save;
        WriteFile(dir_.path() / "script.txt", script);
        args.insert(args.end(), {"--headless", "--data", data_.string(), "--save-dir", save.str(), "--script",
                                 (dir_.path() / "script.txt").string()});
        // A generous limit: the sanitizer build plays the long level too.
        const auto out = RunCutboard(args, RunLimits{280});
        EXPECT_EQ(out.exitCode, 0) << out.err.substr(0, 2000);
        EXPECT_FALSE(out.timedOut);
        return out;
    }

    static json Result(const testing_app::RunOutput& out) {
        const auto lines = out.LinesStartingWith("RESULT ");
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? json() : json::parse(lines[0].substr(7));
    }

    static void ExpectBoardsInReach(const std::vector<json>& spawnerDumps) {
        for (size_t i = 0; i < spawnerDumps.size(); ++i) {
            const json& boards = spawnerDumps[i]["children"];
            ASSERT_TRUE(boards.is_array()) << "dump " << i;
            EXPECT_GT(boards.size(), 0u) << "dump " << i;
            EXPECT_LE(boards.size(), static_cast<size_t>(Spawner::kBoardsInReach)) << "dump " << i;
            EXPECT_LT(boards.back()["position"][2].get<double>(), 308.0) << "dump " << i;
        }
    }

    static constexpr double kSpeed = 6.0;
    TempDir dir_;
    fs::path data_;
};

TEST_F(LongTrack, ALongLevelHasOnlyTheBoardsInReach) {
    WriteLevel(Entries(kLongEntries));
    const auto out = Run(std::string(testing_app::kStartPlay) + "1 dump /Spawner\n20 dump /Spawner\n", {"--seconds", "21"});
    const std::vector<json> dumps = Dumps(out);
    ASSERT_EQ(dumps.size(), 2u);
    ExpectBoardsInReach(dumps);
    // After 19 s of play eleven boards have gone behind the knife, and as many came in reach.
    for (const json& d : dumps) EXPECT_GE(d["children"].size(), static_cast<size_t>(Spawner::kBoardsInReach - 1));
}

TEST_F(LongTrack, ThePerfectBotWinsALongLevelAsTheSameTrackLaidWholeWould) {
    SpeedUp();
    // A short level of the same pattern, laid whole at start, gives the time from the start to
    // the finish of a track of its length.
    const std::vector<std::string> shortEntries = Entries(60);
    WriteLevel(shortEntries);
    const json shortResult = Result(Run("", {"--autoplay", "--levels", "1"}));
    ASSERT_TRUE(shortResult["won"].get<bool>()) << shortResult.dump();
    EXPECT_EQ(GoodCuts(shortResult), Targets(shortEntries)) << shortResult.dump();

    const std::vector<std::string> entries = Entries(kPlayedEntries);
    WriteLevel(entries);
    const auto out = Run("1 dump /Spawner\n300 dump /Spawner\n600 dump /Spawner\n850 dump /Spawner\n",
                         {"--autoplay", "--levels", "1", "--seconds", "1000"});
    ExpectBoardsInReach(Dumps(out));
    EXPECT_EQ(Dumps(out).size(), 4u);

    const json r = Result(out);
    EXPECT_TRUE(r["ended"].get<bool>()) << r.dump();
    EXPECT_TRUE(r["won"].get<bool>()) << r.dump();
    EXPECT_EQ(GoodCuts(r), Targets(entries)) << r.dump();
    EXPECT_EQ(r["cuts"]["Bad"], 0) << r.dump();
    EXPECT_EQ(r["cuts"]["Miss"], 0) << r.dump();
    EXPECT_EQ(r["missesLeft"], shortResult["missesLeft"]) << r.dump();
    EXPECT_EQ(r["hp"], shortResult["hp"]) << r.dump();
    // The finish came where a whole laying puts it: after the short level's time, the boards
    // between the two finish lines at 1.04 units each. A board laid a frame out of step with the
    // others would move the finish by 0.1 units a board, 500 units in all.
    const double expected = shortResult["seconds"].get<double>() + 1.04 * (kPlayedEntries - 60) / kSpeed;
    EXPECT_NEAR(r["seconds"].get<double>(), expected, 1.0) << r.dump();
}

}  // namespace
