// Esc asks before the player leaves. In the middle of a level it holds play still and asks
// "Quit the level?": Esc again or No goes back to play, Yes goes back to the same level's menu
// with nothing of the level counted, and the panel's QUIT GAME button ends the game. On the
// menu it asks "Quit the game?". On a win or lose panel it does what the panel's button does.
// The loading screen still quits at once. Driven by the script's `key` command, headless, on
// the shipped data.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dump_json.h"
#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
using nlohmann::json;
using testing_app::Dumps;

namespace {

std::string SaveDir(const TempDir& dir) { return (dir.path() / "save").string(); }

testing_app::RunOutput RunScript(const TempDir& dir, const std::string& script, const std::string& seconds = "20",
                                 std::vector<std::string> more = {}) {
    const auto file = dir.path() / "script.txt";
    WriteFile(file, script);
    std::vector<std::string> args = {"--headless", "--scene",  "Gameplay",   "--seconds", seconds,
                                     "--script",   file.string(), "--save-dir", SaveDir(dir)};
    args.insert(args.end(), more.begin(), more.end());
    return RunCutboard(args);
}

// Where the first board of the track is: the boards slide while the level plays.
double FirstBoardZ(const json& spawner) { return spawner["children"][0]["position"][2].get<double>(); }

// The text of the first Text component in a dumped subtree.
std::string FirstText(const json& o) {
    for (const auto& c : o["components"])
        if (c["type"] == "Text") return c["text"].get<std::string>();
    for (const auto& ch : o["children"])
        if (auto t = FirstText(ch); !t.empty()) return t;
    return {};
}

bool CanvasEnabled(const json& o) {
    const json& canvas = testing_app::DumpedComponent(o, "Canvas");
    return canvas.is_object() && canvas["enabled"].get<bool>();
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

std::string Pref(const TempDir& dir, const std::string& key) {
    const auto r = RunCutboard({"prefs", "--save-dir", SaveDir(dir), "get", key});
    return r.exitCode == 0 ? r.out : "(not stored)";
}

void SetLevel(const TempDir& dir, int level) {
    ASSERT_EQ(RunCutboard({"prefs", "--save-dir", SaveDir(dir), "set", "CurrentLevel", std::to_string(level)}).exitCode, 0);
}

}  // namespace

TEST(QuitConfirm, EscInALevelAsksAndHoldsPlayEscOrNoGoOnAndQuitGameQuits) {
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
                             "3.2 click /QuitConfirm/Panel/QuitGame\n"
                             "9.0 dump /QuitConfirm\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 6u) << r.out << "\n(the run ends at QUIT GAME: the dump at 9 s never comes)";
    const json& panel = dumps[0];
    ASSERT_TRUE(panel.is_object());
    EXPECT_TRUE(panel["active"].get<bool>());
    const std::string shown = panel.dump();
    for (const char* text : {"Quit the level?", "YES", "NO", "QUIT GAME"})
        EXPECT_NE(shown.find(text), std::string::npos) << text;

    const double pausedAt = FirstBoardZ(dumps[1]);
    EXPECT_EQ(FirstBoardZ(dumps[2]), pausedAt) << "the track holds still while it asks";
    EXPECT_TRUE(dumps[3].is_null()) << "Esc again closes the question";
    EXPECT_NE(FirstBoardZ(dumps[4]), pausedAt) << "and play goes on";
    EXPECT_TRUE(dumps[5].is_null()) << "No closes it too";

    const std::string log = r.out + r.err;
    for (const char* line : {"Quit the level? asked", "Quit the level? no: playing on", "Quit the level? yes: quitting"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(r.LinesStartingWith("RESULT ").size(), 1u);
}

TEST(QuitConfirm, YesGoesBackToTheSameLevelsMenuAndCountsNothing) {
    TempDir dir;
    SetLevel(dir, 2);  // the third level
    const auto r = RunScript(dir,
                             "0.5 tap\n"
                             "3.0 key escape\n"
                             "3.5 click /QuitConfirm/Panel/Yes\n"
                             "3.7 dump /QuitConfirm\n"
                             "3.8 dump /MenuWindow\n"
                             "3.9 dump /GameCanvas/LevelBadge/LevelNumber\n"
                             "4.0 dump /Spawner\n"
                             "4.6 dump /Spawner\n"
                             "4.7 tap\n"
                             "5.0 dump /GameCanvas/HUD/ScoreChip/Score\n"
                             "5.5 dump /Spawner\n",
                             "6");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 7u) << r.out;
    EXPECT_TRUE(dumps[0].is_null()) << "the question went with the level";
    ASSERT_TRUE(dumps[1].is_object());
    EXPECT_TRUE(CanvasEnabled(dumps[1])) << "the level opens with its menu again";
    EXPECT_EQ(FirstText(dumps[1]).find("Quit"), std::string::npos);
    EXPECT_EQ(FirstText(dumps[2]), "3") << "the same level";
    EXPECT_EQ(FirstBoardZ(dumps[3]), FirstBoardZ(dumps[4])) << "the track waits under the menu";
    EXPECT_NE(FirstBoardZ(dumps[4]), FirstBoardZ(dumps[6])) << "and time runs again from the next press";
    EXPECT_EQ(FirstText(dumps[5]), "0") << "a fresh score";

    const std::string log = r.out + r.err;
    EXPECT_NE(log.find("Quit the level? yes: back to the level's menu"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Lvl built"), 2u) << "the level was set up again\n" << log;
    // Each level start is sent to analytics; a finish would carry its result.
    EXPECT_EQ(Count(log, "SendEvent:  level_number3"), 2u) << log;
    std::string finishes;
    for (const auto& line : r.LinesStartingWith("SendEvent:"))
        if (line.find(" result") != std::string::npos) finishes += line + "\n";
    EXPECT_EQ(finishes, "") << "a quit level is not a finished one";
    // One RESULT, of the level still in play at the end, as not ended.
    const auto results = r.LinesStartingWith("RESULT ");
    ASSERT_EQ(results.size(), 1u) << r.out;
    const json result = json::parse(results[0].substr(7));
    EXPECT_FALSE(result["ended"].get<bool>());
    EXPECT_EQ(result["level"], 3);
    EXPECT_EQ(Pref(dir, "CurrentLevel"), "2\n");
    EXPECT_EQ(Pref(dir, "PlayerData"), "{\"level\":0}\n") << "the stored player level is the first start's";
}

TEST(QuitConfirm, EscOnTheMenuAsksBeforeItQuits) {
    TempDir dir;
    const auto r = RunScript(dir,
                             "0.5 key escape\n"
                             "0.6 dump /QuitGameConfirm\n"
                             "0.7 dump /Spawner\n"
                             "1.4 dump /Spawner\n"
                             "1.5 key escape\n"  // Esc again: the question goes, the menu stays
                             "1.6 dump /QuitGameConfirm\n"
                             "1.7 dump /MenuWindow\n"
                             "2.0 key escape\n"
                             "2.2 click /QuitGameConfirm/Panel/No\n"
                             "2.3 dump /QuitGameConfirm\n"
                             "2.5 key escape\n"
                             "2.8 click /QuitGameConfirm/Panel/Yes\n"
                             "8 dump /QuitGameConfirm\n",
                             "10");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 6u) << r.out << "\n(the run ends at Yes: the dump at 8 s never comes)";
    ASSERT_TRUE(dumps[0].is_object());
    const std::string shown = dumps[0].dump();
    for (const char* text : {"Quit the game?", "YES", "NO"}) EXPECT_NE(shown.find(text), std::string::npos) << text;
    EXPECT_EQ(FirstBoardZ(dumps[1]), FirstBoardZ(dumps[2])) << "the menu's track holds still while it asks";
    EXPECT_TRUE(dumps[3].is_null());
    EXPECT_TRUE(CanvasEnabled(dumps[4])) << "Esc closed the question, not the menu";
    EXPECT_TRUE(dumps[5].is_null()) << "No closes it too";
    const std::string log = r.out + r.err;
    for (const char* line : {"Quit the game? asked", "Quit the game? no: playing on", "Quit the game? yes: quitting"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
    EXPECT_EQ(log.find("Quit the level?"), std::string::npos);
}

TEST(QuitConfirm, EscOnTheLoadingScreenQuitsAtOnce) {
    TempDir dir;
    const auto file = dir.path() / "script.txt";
    // Online, the loading screen waits for the network's adverts.
    WriteFile(file, "0.3 dump /LoadingCanvas\n0.5 key escape\n5 dump /QuitGameConfirm\n");
    const auto r = RunCutboard({"--headless", "--online", "--scene", "Loading", "--seconds", "10", "--script",
                                file.string(), "--save-dir", SaveDir(dir)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = r.LinesStartingWith("DUMP ");
    ASSERT_EQ(dumps.size(), 1u) << r.out;
    EXPECT_TRUE(json::parse(dumps[0].substr(5)).is_object()) << "Esc came on the loading screen";
    EXPECT_EQ((r.out + r.err).find(" asked"), std::string::npos);
}

// A level played to its end, then Esc on its panel: the same as the panel's button, which
// (0.14 s later) loads the next level after a win or the same one again after a loss. The
// run ends before the bot would click the panel itself.
TEST(QuitConfirm, EscOnAResultPanelDoesWhatItsButtonDoes) {
    struct Case {
        const char* name;
        int storedLevel;
        std::vector<std::string> play;  // how the level is played to its end
        bool won;
    };
    // A tap every half second until `until`, after the press that starts play: decoys are cut
    // too, and the knife runs out of hit points.
    const auto spam = [](double until) {
        std::string s = testing_app::kStartPlay;
        for (int i = 2; i * 0.5 < until; ++i) s += std::to_string(i * 0.5) + " tap\n";
        return s;
    };
    for (const Case& c : {Case{"win", 0, {"--autoplay"}, true}, Case{"loss", 2, {}, false}}) {
        SCOPED_TRACE(c.name);
        // The first run finds when the level ends (runs are deterministic).
        TempDir first;
        SetLevel(first, c.storedLevel);
        auto args = c.play;
        args.insert(args.end(), {"--levels", "1"});
        const auto ended = RunScript(first, c.won ? "" : spam(80), "120", args);
        ASSERT_EQ(ended.exitCode, 0) << ended.err;
        const auto results = ended.LinesStartingWith("RESULT ");
        ASSERT_EQ(results.size(), 1u) << ended.out;
        const json result = json::parse(results[0].substr(7));
        ASSERT_TRUE(result["ended"].get<bool>());
        ASSERT_EQ(result["won"].get<bool>(), c.won) << result.dump();
        const double end = result["seconds"].get<double>();

        for (const bool esc : {false, true}) {
            TempDir dir;
            SetLevel(dir, c.storedLevel);
            // The taps stop at the end: the panel shows; Esc comes while it animates in.
            std::string script = c.won ? "" : spam(end);
            if (esc) script += std::to_string(end + 0.3) + " key escape\n";
            script += std::to_string(end + 0.7) + " dump /GameCanvas/LevelBadge/LevelNumber\n";
            auto more = c.play;
            const auto r = RunScript(dir, script, std::to_string(end + 0.8), more);
            ASSERT_EQ(r.exitCode, 0) << r.err;
            const auto dumps = Dumps(r);
            ASSERT_EQ(dumps.size(), 1u) << (esc ? "Esc does not quit on a panel\n" : "") << r.out;
            const std::string log = r.out + r.err;
            EXPECT_EQ(Count(log, "Lvl built"), esc ? 2u : 1u) << "Esc " << esc << "\n" << log;
            const int shownLevel = c.storedLevel + 1 + (esc && c.won ? 1 : 0);
            EXPECT_EQ(FirstText(dumps[0]), std::to_string(shownLevel)) << "Esc " << esc;
            EXPECT_EQ(Pref(dir, "CurrentLevel"), std::to_string(c.storedLevel + (esc && c.won ? 1 : 0)) + "\n");
        }
    }
}

// The debug result window (--debug, its WIN button): Esc is its CONTINUE, back to gameplay.
TEST(QuitConfirm, EscOnTheDebugResultIsItsContinue) {
    TempDir dir;
    const auto r = RunScript(dir,
                             "0.5 tap\n"
                             "1 click /GameplayWindow/DebugWin\n"
                             "2 dump /ResultWindow\n"
                             "2.5 key escape\n"
                             "3 dump /ResultWindow\n"
                             "3.1 dump /QuitConfirm\n",
                             "4", {"--debug"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = Dumps(r);
    ASSERT_EQ(dumps.size(), 3u) << r.out;
    EXPECT_TRUE(CanvasEnabled(dumps[0]));
    EXPECT_FALSE(CanvasEnabled(dumps[1])) << "Esc went back to gameplay";
    EXPECT_TRUE(dumps[2].is_null()) << "without asking";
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
