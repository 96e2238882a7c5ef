// Esc in the middle of a level asks "Quit the level?" and holds play still; Esc again or No
// goes back to play, Yes quits; anywhere else Esc quits at once. Driven by the script's `key`
// command, headless, on the shipped data.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
using nlohmann::json;

namespace {

testing_app::RunOutput RunScript(const TempDir& dir, const std::string& script, const std::string& seconds = "20") {
    const auto file = dir.path() / "script.txt";
    WriteFile(file, script);
    return RunCutboard({"--headless", "--scene", "Gameplay", "--seconds", seconds, "--script", file.string(),
                        "--save-dir", (dir.path() / "save").string()});
}

// Where the first board of the track is: the boards slide while the level plays.
double FirstBoardZ(const json& spawner) { return spawner["children"][0]["position"][2].get<double>(); }

}  // namespace

TEST(QuitConfirm, EscInALevelAsksAndHoldsPlayEscOrNoGoOnAndYesQuits) {
    TempDir dir;
    const auto r = RunScript(dir,
                             "0.5 tap\n"  // the menu goes, play starts
                             "1.0 key escape\n"
                             "1.1 dump /QuitConfirm\n"
                             "1.2 dump /Spawner\n"
                             "1.8 dump /Spawner\n"
                             "2.0 key escape\n"  // Esc again: the question goes
                             "2.1 dump /QuitConfirm\n"
                             "2.4 dump /Spawner\n"
                             "2.5 key escape\n"
                             "2.7 click /QuitConfirm/Panel/No\n"
                             "2.8 dump /QuitConfirm\n"
                             "3.0 key escape\n"
                             "3.2 click /QuitConfirm/Panel/Yes\n"
                             "9.0 dump /QuitConfirm\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = r.LinesStartingWith("DUMP ");
    ASSERT_EQ(dumps.size(), 6u) << r.out << "\n(the run ends at Yes: the dump at 9 s never comes)";
    const json panel = json::parse(dumps[0].substr(5));
    ASSERT_TRUE(panel.is_object()) << dumps[0];
    EXPECT_TRUE(panel["active"].get<bool>());
    const std::string shown = panel.dump();
    for (const char* text : {"Quit the level?", "YES", "NO"}) EXPECT_NE(shown.find(text), std::string::npos) << text;

    const double pausedAt = FirstBoardZ(json::parse(dumps[1].substr(5)));
    EXPECT_EQ(FirstBoardZ(json::parse(dumps[2].substr(5))), pausedAt) << "the track holds still while it asks";
    EXPECT_TRUE(json::parse(dumps[3].substr(5)).is_null()) << "Esc again closes the question";
    EXPECT_NE(FirstBoardZ(json::parse(dumps[4].substr(5))), pausedAt) << "and play goes on";
    EXPECT_TRUE(json::parse(dumps[5].substr(5)).is_null()) << "No closes it too";

    const std::string log = r.out + r.err;
    for (const char* line : {"Quit the level? asked", "Quit the level? no: playing on", "Quit the level? yes: quitting"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(r.LinesStartingWith("RESULT ").size(), 1u);
}

TEST(QuitConfirm, EscOutsideALevelQuitsAtOnce) {
    // At the menu, before play has started, and on the loading screen.
    for (const std::string scene : {"Gameplay", "Loading"}) {
        TempDir dir;
        const auto file = dir.path() / "script.txt";
        WriteFile(file, "0.5 key escape\n5 dump /QuitConfirm\n");
        const auto r = RunCutboard({"--headless", "--scene", scene, "--seconds", "10", "--script", file.string(),
                                    "--save-dir", (dir.path() / "save").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(r.LinesStartingWith("DUMP ").empty()) << scene << ": " << r.out;
        EXPECT_EQ((r.out + r.err).find("Quit the level?"), std::string::npos) << scene;
    }
}

TEST(QuitConfirm, TheKeyCommandTakesEscapeOrF11) {
    TempDir dir;
    const auto bad = RunScript(dir, "1 key space\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("line 1: key takes escape or f11"), std::string::npos) << bad.err;
    // Headless there is no window to make fullscreen: said, and the run goes on.
    const auto f11 = RunScript(dir, "0.5 key f11\n1 dump /QuitConfirm\n", "2");
    EXPECT_EQ(f11.exitCode, 0) << f11.err;
    EXPECT_NE((f11.out + f11.err).find("key f11: a headless run has no window to make fullscreen"), std::string::npos)
        << f11.out << f11.err;
    EXPECT_EQ(f11.LinesStartingWith("DUMP ").size(), 1u);
}
