// The sloppy bot as a model of a player, and the difficulty report built on it, through the
// executable. The level is a fixture, so retuning the shipped levels does not move these.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "run_cutboard.h"

using testing_app::CopyShippedData;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;

namespace {

// Six red targets (Apple.Red and Pepper.Red share the tomato's red), two green decoys.
const char* const kLevel = R"({
  "name": "Level_01",
  "components": [{
    "type": "Level", "spawnTool": true, "gradientNumber": 0, "toolPrefab": "templates/knife.json",
    "firstPlateToSpawn": 6,
    "objects": ["Line.Tomato.Red", "", "Tomato.Red", "", "", "Tomato.Red", "", "", "Apple.Green", "", "",
                "Tomato.Red", "", "", "Apple.Red", "", "", "Pepper.Green", "", "", "Tomato.Red", "", "",
                "Pepper.Red", "", ""]
  }]
})";

class SloppyBot : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = CopyShippedData(dir_);
        WriteFile(data_ / "levels/level_01.json", kLevel);
    }
    nlohmann::json Play(uint64_t seed, std::vector<std::string> settings = {}) {
        TempDir save;
        std::vector<std::string> args{"--headless", "--data", data_.string(), "--save-dir", save.str(), "--seconds", "52", "--levels", "1",
                                      "--autoplay=sloppy", "--seed", std::to_string(seed)};
        args.insert(args.end(), settings.begin(), settings.end());
        const auto out = RunCutboard(args);
        EXPECT_EQ(out.exitCode, 0) << out.err;
        const auto lines = out.LinesStartingWith("RESULT ");
        EXPECT_EQ(lines.size(), 1u);
        return lines.empty() ? nlohmann::json() : nlohmann::json::parse(lines[0].substr(7));
    }
    TempDir dir_;
    fs::path data_;
};

int Cuts(const nlohmann::json& r, const char* kind) { return r["cuts"][kind].get<int>(); }

TEST_F(SloppyBot, WithoutErrorsOrSlipsItCutsEveryTargetAndNoDecoy) {
    const auto r = Play(3, {"--reaction-spread", "0", "--slip-chance", "0", "--decoy-chance", "0"});
    EXPECT_TRUE(r["won"].get<bool>()) << r.dump();
    EXPECT_EQ(Cuts(r, "Good") + Cuts(r, "Perfect") + Cuts(r, "ReverseGood"), 6) << r.dump();
    EXPECT_GE(Cuts(r, "Perfect"), 5) << r.dump();  // it aims where the perfect bot taps
    EXPECT_EQ(Cuts(r, "Bad"), 0) << r.dump();
}

TEST_F(SloppyBot, SlipsCostWhatTheyWouldCostAPlayer) {
    // A tap on every decoy: two bad cuts use up both hit points.
    auto r = Play(1, {"--decoy-chance", "1", "--slip-chance", "0"});
    EXPECT_TRUE(r["failed"].get<bool>()) << r.dump();
    EXPECT_EQ(r["hp"], 0);
    // Every tap late: the targets pass uncut and the allowed misses run out.
    r = Play(1, {"--slip-chance", "1", "--decoy-chance", "0"});
    EXPECT_TRUE(r["failed"].get<bool>()) << r.dump();
    EXPECT_EQ(r["missesLeft"], 0);
}

TEST_F(SloppyBot, ItsErrorsComeFromTheSeed) {
    EXPECT_EQ(Play(7), Play(7));
    std::set<std::string> outcomes;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        auto r = Play(seed, {"--reaction-spread", "0.3"});
        outcomes.insert(r["cuts"].dump());
    }
    EXPECT_GT(outcomes.size(), 1u) << "the timing errors do not depend on the seed";
}

TEST_F(SloppyBot, TheReportPlaysEveryLevelAndCountsItsEntries) {
    WriteFile(data_ / "config/_Levels.json",
              R"({"type": "LevelContainer", "levels": ["levels/level_01.json", "levels/level_02.json"]})");
    const auto out = RunCutboard({"levels", "report", "--data", data_.string(), "--seeds", "4"});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    std::vector<std::string> rows;
    for (const auto& l : out.Lines())
        if (l.rfind("| 1 |", 0) == 0 || l.rfind("| 2 |", 0) == 0 || l.rfind("| 3 |", 0) == 0) rows.push_back(l);
    ASSERT_EQ(rows.size(), 2u) << out.out;
    // level, file, win rate, mean score, perfect score, seconds, objects, decoys, lines
    EXPECT_NE(rows[0].find("| levels/level_01.json |"), std::string::npos) << rows[0];
    EXPECT_NE(rows[0].find("| 8 | 2 | 1 |"), std::string::npos) << rows[0];
    EXPECT_EQ(rows[0].find("(lost)"), std::string::npos) << "the perfect bot lost: " << rows[0];
    EXPECT_NE(out.out.find("--seeds 4"), std::string::npos);
    // The same again: the report depends on the data and the seeds only.
    EXPECT_EQ(RunCutboard({"levels", "report", "--data", data_.string(), "--seeds", "4"}).out, out.out);

    const auto bad = RunCutboard({"levels", "report", "--data", (dir_.path() / "none").string()});
    EXPECT_EQ(bad.exitCode, 3) << bad.err;
    EXPECT_EQ(RunCutboard({"levels", "report", "--seeds", "0"}).exitCode, 2);
}

}  // namespace
