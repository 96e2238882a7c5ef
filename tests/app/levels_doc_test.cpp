// docs/levels.md is the difficulty report of the shipped levels; it must be current. The full
// report is long for the sanitizer build, so this regenerates two levels with the committed
// seed count (the teaching level with the first decoys, and the hardest level) and checks
// them and the description of the settings line for line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <regex>

#include "run_cutboard.h"

using testing_app::ReadFile;
using testing_app::RunCutboard;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Lines(const std::string& text) {
    testing_app::RunOutput o;
    o.out = text;
    return o.Lines();
}

std::string LineStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) return l;
    return {};
}

TEST(LevelsDoc, TheCommittedReportIsCurrent) {
    const fs::path doc = fs::path(CUTBOARD_SOURCE_DATA_DIR).parent_path() / "docs/levels.md";
    const std::string committed = ReadFile(doc);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(committed, m, std::regex("levels report --seeds ([0-9]+)"))) << "no seed count in " << doc;
    const std::string seeds = m[1];
    const std::string fix = "docs/levels.md is out of date: run ./play.sh levels report --seeds " + seeds + " > docs/levels.md";

    // A hundred level runs: slow under the sanitizers on a busy machine, so the run gets the
    // test's whole time rather than the usual minute.
    testing_app::RunLimits limits;
    limits.seconds = 280;
    const auto out = RunCutboard({"levels", "report", "--seeds", seeds, "--only", "3,24"}, limits);
    ASSERT_EQ(out.exitCode, 0) << out.err;
    const auto now = out.Lines();
    const auto then = Lines(committed);
    EXPECT_EQ(LineStartingWith(now, "Every level is played"), LineStartingWith(then, "Every level is played")) << fix;
    for (const char* row : {"| 3 |", "| 24 |"}) {
        const std::string fresh = LineStartingWith(now, row);
        ASSERT_FALSE(fresh.empty()) << out.out;
        EXPECT_EQ(fresh, LineStartingWith(then, row)) << fix;
    }
    // Every level of the container has its row.
    const auto levels = nlohmann::json::parse(ReadFile(fs::path(CUTBOARD_SOURCE_DATA_DIR) / "config/_Levels.json"))["levels"];
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_NE(LineStartingWith(then, "| " + std::to_string(i + 1) + " | " + levels[i].get<std::string>() + " |"), "") << fix;
}

// The shipped levels' difficulty as the committed report states it: the teaching levels forgive,
// so a casual player nearly always wins the first; the curve falls from there through what the
// levels hold to the last, won about one time in five, and no level stands out from its neighbours.
TEST(LevelsDoc, DifficultyRisesSmoothly) {
    const std::string committed = ReadFile(fs::path(CUTBOARD_SOURCE_DATA_DIR).parent_path() / "docs/levels.md");
    std::vector<double> rates;
    const std::regex row(R"(^\| [0-9]+ \| \S+ \| ([0-9]+)% \|)");
    for (const auto& l : Lines(committed)) {
        std::smatch m;
        if (std::regex_search(l, m, row)) rates.push_back(std::stod(m[1]));
    }
    ASSERT_GE(rates.size(), 24u);
    EXPECT_GE(rates.front(), 95) << "a first-time player is not lost on the first level by a slip or two";
    EXPECT_GT(rates.front(), rates[4]) << "the first levels are easier than the ones after them";
    EXPECT_LE(rates.back(), 30);
    for (size_t i = 1; i + 1 < rates.size(); ++i)
        EXPECT_LE(std::abs(rates[i] - (rates[i - 1] + rates[i + 1]) / 2), 15) << "level " << i + 1;
}

}  // namespace
