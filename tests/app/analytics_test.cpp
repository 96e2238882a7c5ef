// Level analytics through the executable: the events a played level sends, the log lines they
// write, and reading them back with `cutboard analytics`.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>

#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;

namespace {

TEST(Analytics, TwoPlayedLevelsLogTheirStartsAndFinishesAndTheExportPrintsTheSameEvents) {
    TempDir save;
    auto run = RunCutboard({"--headless", "--autoplay", "--levels", "2", "--save-dir", save.str()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The bot clicks the second panel too: the third level has started when the run ends.
    const auto sent = run.LinesStartingWith("SendEvent: ");
    ASSERT_EQ(sent.size(), 5u) << run.out;
    EXPECT_EQ(sent[4].rfind("SendEvent:  level_number3 ", 0), 0u) << sent[4];
    auto exported = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const auto lines = exported.Lines();
    ASSERT_EQ(lines.size(), 5u);
    for (int level = 1; level <= 2; ++level) {
        const auto start = nlohmann::json::parse(lines[(level - 1) * 2]);
        const auto finish = nlohmann::json::parse(lines[(level - 1) * 2 + 1]);
        const std::string n = std::to_string(level);
        EXPECT_EQ(start["name"], "level_start");
        EXPECT_EQ(finish["name"], "level_finish");
        EXPECT_EQ(start["params"]["level_number"], level);
        EXPECT_EQ(finish["params"]["level_name"], "Level_" + n);
        EXPECT_EQ(finish["params"]["result"], "Won");
        EXPECT_EQ(finish["params"]["progress"], 1);
        // The time comes from the run's own clock: the seconds of play, whatever the machine's speed.
        const int seconds = finish["params"]["time"].get<int>();
        EXPECT_GT(seconds, 10);
        EXPECT_LT(seconds, 120);
        EXPECT_EQ(sent[(level - 1) * 2], "SendEvent:  level_number" + n + " level_nameLevel_" + n + " level_count" + n +
                                             " level_diffstandart level_loop1 level_randomFalse");
        EXPECT_EQ(sent[(level - 1) * 2 + 1], "SendEvent:  level_number" + n + " level_nameLevel_" + n + " level_count" + n +
                                                 " level_diffstandart level_loop1 level_randomFalse resultWon time" +
                                                 std::to_string(seconds) + " progress1");
        EXPECT_EQ(start["session"], finish["session"]);
    }

    // Past the end of the level list the number keeps growing.
    ASSERT_EQ(RunCutboard({"prefs", "--save-dir", save.str(), "set", "CurrentLevel", "12"}).exitCode, 0);
    auto looped = RunCutboard({"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()});
    ASSERT_EQ(looped.exitCode, 0) << looped.err;
    const auto loopSent = looped.LinesStartingWith("SendEvent: ");
    ASSERT_EQ(loopSent.size(), 3u);
    EXPECT_EQ(loopSent[0].rfind("SendEvent:  level_number13 level_nameLevel_13 ", 0), 0u) << loopSent[0];

    auto summary = RunCutboard({"analytics", "--save-dir", save.str(), "summary"});
    ASSERT_EQ(summary.exitCode, 0);
    const auto rows = summary.Lines();
    ASSERT_EQ(rows.size(), 6u) << summary.out;  // a header, levels 1, 2, 3 (started), 13 and 14 (started)
    EXPECT_EQ(rows[0].rfind("level", 0), 0u);
    EXPECT_EQ(rows[1].rfind("1 ", 0), 0u);
    EXPECT_NE(rows[1].find("1         1     1      100%"), std::string::npos) << rows[1];
    EXPECT_EQ(rows[4].rfind("13 ", 0), 0u);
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

namespace {

void Insert(const TempDir& save, const std::string& name, const std::string& params) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((save.path() / "analytics.sqlite").string().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO events (session, time, name, params) VALUES ('s', 't', ?, ?)", -1, &st,
                                 nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, params.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

}  // namespace

TEST(Analytics, DamagedRowsAreSkippedWithAWarningEachAndTheExitStatusSaysSo) {
    TempDir save;
    ASSERT_EQ(RunCutboard({"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()}).exitCode, 0);
    auto clean = RunCutboard({"analytics", "--save-dir", save.str(), "summary"});
    ASSERT_EQ(clean.exitCode, 0) << clean.err;
    EXPECT_EQ(clean.err, "");

    Insert(save, "level_finish", R"({"level_number":1,"result":5})");  // row 4
    Insert(save, "level_start", "not json");                           // row 5
    Insert(save, "level_finish", R"({"level_number":1.5,"result":"Won","time":3})");  // row 6
    auto summary = RunCutboard({"analytics", "--save-dir", save.str(), "summary"});
    EXPECT_EQ(summary.exitCode, 4) << summary.err;
    EXPECT_EQ(summary.out, clean.out) << "the damaged rows count for nothing";
    EXPECT_NE(summary.err.find("analytics row 4 \"level_finish\": result is not a string; skipped"), std::string::npos)
        << summary.err;
    EXPECT_NE(summary.err.find("analytics row 5 "), std::string::npos) << summary.err;
    EXPECT_NE(summary.err.find("analytics row 6 \"level_finish\": level_number is not an int"), std::string::npos)
        << summary.err;
    EXPECT_EQ(std::count(summary.err.begin(), summary.err.end(), '\n'), 3) << summary.err;

    auto exported = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    EXPECT_EQ(exported.exitCode, 4);
    // Every line printed is JSON; the row whose parameters are not is left out, and named.
    const auto lines = exported.Lines();
    EXPECT_EQ(lines.size(), 5u) << exported.out;
    for (const auto& line : lines) EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    EXPECT_EQ(exported.err, "warning: analytics row 5 \"level_start\": its parameters are not a JSON object; skipped\n");
}
