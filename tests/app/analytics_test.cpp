// Level analytics through the executable: the events a played level sends, the log lines they
// write, and reading them back with `cutboard analytics`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;

namespace {

TEST(Analytics, APlayedLevelLogsItsStartAndFinishAndTheExportPrintsTheSameEvents) {
    TempDir save;
    // One level: the bot goes on to the next once the win panel shows.
    auto run = RunCutboard({"--headless", "--autoplay", "--levels", "1", "--seconds", "70", "--save-dir", save.str()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto sent = run.LinesStartingWith("SendEvent: ");
    ASSERT_EQ(sent.size(), 2u) << run.out;
    EXPECT_EQ(sent[0], "SendEvent:  level_number1 level_nameLevel_1 level_count1 level_diffstandart level_loop1 level_randomFalse");
    EXPECT_EQ(sent[1].rfind("SendEvent:  level_number1 level_nameLevel_1 level_count1 level_diffstandart level_loop1 "
                            "level_randomFalse resultWon time", 0), 0u) << sent[1];

    auto exported = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto lines = exported.Lines();
    ASSERT_EQ(lines.size(), 2u);
    const auto start = nlohmann::json::parse(lines[0]);
    const auto finish = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(start["name"], "level_start");
    EXPECT_EQ(start["params"]["level_name"], "Level_1");
    EXPECT_EQ(finish["name"], "level_finish");
    EXPECT_EQ(finish["params"]["result"], "Won");
    // The time comes from the run's own clock: the seconds of play, whatever the machine's speed.
    const int seconds = finish["params"]["time"].get<int>();
    EXPECT_GT(seconds, 20);
    EXPECT_LT(seconds, 70);
    EXPECT_EQ(sent[1], "SendEvent:  level_number1 level_nameLevel_1 level_count1 level_diffstandart level_loop1 "
                       "level_randomFalse resultWon time" + std::to_string(seconds) + " progress1");
    EXPECT_EQ(start["session"], finish["session"]);

    // A second run appends; the summary counts both.
    ASSERT_EQ(RunCutboard({"--headless", "--autoplay", "--levels", "1", "--seconds", "70", "--save-dir", save.str()}).exitCode, 0);
    auto summary = RunCutboard({"analytics", "--save-dir", save.str(), "summary"});
    ASSERT_EQ(summary.exitCode, 0);
    const auto rows = summary.Lines();
    ASSERT_EQ(rows.size(), 2u) << summary.out;
    EXPECT_EQ(rows[0].rfind("level", 0), 0u);
    // level 1: two starts, two finishes, two won, 100%
    EXPECT_EQ(rows[1].rfind("1 ", 0), 0u);
    EXPECT_NE(rows[1].find("2         2     2      100%"), std::string::npos) << rows[1];
}

TEST(Analytics, CommandErrors) {
    TempDir save;
    auto none = RunCutboard({"analytics", "--save-dir", save.str(), "summary"});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_NE(none.out.find("no level events"), std::string::npos);
    EXPECT_EQ(RunCutboard({"analytics", "--save-dir", save.str()}).exitCode, 2);
    EXPECT_EQ(RunCutboard({"analytics", "--save-dir", save.str(), "export", "--data", "x"}).exitCode, 2);
    WriteFile(save.path() / "analytics.sqlite", "not a database, only text of some length");
    auto broken = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    EXPECT_EQ(broken.exitCode, 3);
    EXPECT_NE(broken.err.find("analytics.sqlite"), std::string::npos) << broken.err;
}

TEST(Analytics, NetworkOptions) {
    EXPECT_EQ(RunCutboard({"--headless", "--offline", "--online", "--frames", "1"}).exitCode, 2);
    EXPECT_EQ(RunCutboard({"--online", "--frames", "1"}).exitCode, 2);
    EXPECT_EQ(RunCutboard({"--headless", "--consent", "sometimes", "--frames", "1"}).exitCode, 2);
    TempDir save;
    EXPECT_EQ(RunCutboard({"--headless", "--online", "--no-ads", "--consent", "does-not-apply", "--frames", "3",
                           "--save-dir", save.str()}).exitCode, 0);
}

}  // namespace
