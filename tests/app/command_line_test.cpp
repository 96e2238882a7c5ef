// The command line and script formats, read without running the game.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/script.h"

namespace {

app::ParseResult Parse(std::vector<std::string> args) {
    std::vector<const char*> argv{"cutboard"};
    for (auto& a : args) argv.push_back(a.c_str());
    return app::ParseOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ModesAndValues) {
    auto r = Parse({"--headless", "--seconds", "2.5", "--dt", "0.02", "--seed", "7", "--script", "s.txt"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, app::Mode::Headless);
    EXPECT_DOUBLE_EQ(*r.options->seconds, 2.5);
    EXPECT_DOUBLE_EQ(r.options->dt, 0.02);
    EXPECT_EQ(r.options->seed, 7u);
    EXPECT_EQ(r.options->scriptFile, "s.txt");

    r = Parse({"prefs", "--save-dir", "/tmp/x", "set", "Name", "-3x"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, app::Mode::Prefs);
    EXPECT_EQ(r.options->prefsArgs, (std::vector<std::string>{"set", "Name", "-3x"}));

    // A script plays in the window too.
    r = Parse({"--script", "s.txt", "--screenshot", "x.png", "--seconds", "2"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, app::Mode::Window);
    EXPECT_EQ(r.options->scriptFile, "s.txt");

    r = Parse({"--headless", "--autoplay=sloppy"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->autoplay, "sloppy");

    // The bot plays in the window too; the engine's own lines are asked for in either mode.
    r = Parse({"--autoplay", "--verbose"});
    ASSERT_TRUE(r.options);
    EXPECT_EQ(r.options->mode, app::Mode::Window);
    EXPECT_EQ(r.options->autoplay, "perfect");
    EXPECT_TRUE(r.options->verbose);
    r = Parse({"--headless"});
    ASSERT_TRUE(r.options);
    EXPECT_FALSE(r.options->verbose);
}

TEST(CommandLine, RejectsWhatDoesNotFit) {
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},
        {"--seconds", "3"},                                // needs --headless
        {"--headless", "--seconds", "1", "--frames", "2"},  // one or the other
        {"--headless", "--dt", "0"},
        {"--headless", "--frames", "-4"},
        {"--headless", "--seed"},
        {"--width", "12"},
        {"prefs", "get"},
        {"prefs", "set", "OnlyKey"},
        {"prefs", "frobnicate", "x"},
        {"levels", "check"},
        {"prefs", "--script", "s.txt", "list"},  // a script needs a game to play
        {"--autoplay", "--levels", "3"},         // a window plays until it is closed
        {"prefs", "--autoplay", "list"},
    };
    for (const auto& args : bad) {
        const auto r = Parse(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(Script, ParsesCommandsInTimeOrder) {
    std::vector<app::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(app::ParseScript("# start\n2 tap\n0.5 press 10 20  # finger down\n\n1 dump /Main\n3 quit\n"
                                 "2.5 screenshot shots/win.png\n",
                                 "s", cmds, error))
        << error;
    ASSERT_EQ(cmds.size(), 5u);
    EXPECT_EQ(cmds[0].kind, app::ScriptCommand::Kind::Press);
    EXPECT_FLOAT_EQ(cmds[0].x, 10);
    EXPECT_EQ(cmds[1].kind, app::ScriptCommand::Kind::Dump);
    EXPECT_EQ(cmds[1].path, "/Main");
    EXPECT_EQ(cmds[2].kind, app::ScriptCommand::Kind::Tap);
    EXPECT_EQ(cmds[3].kind, app::ScriptCommand::Kind::Screenshot);
    EXPECT_EQ(cmds[3].path, "shots/win.png");
    EXPECT_EQ(cmds[4].kind, app::ScriptCommand::Kind::Quit);
}

TEST(Script, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"1 tap\nsoon tap\n", "s.txt: line 2: expected a time in seconds"},
        {"1 jump\n", "s.txt: line 1: unknown command \"jump\""},
        {"1 press 3\n", "s.txt: line 1: press takes X Y"},
        {"1 tap now\n", "s.txt: line 1: tap takes no arguments"},
        {"4\n", "s.txt: line 1: missing command"},
        {"1 screenshot\n", "s.txt: line 1: screenshot takes one file name"},
    };
    for (const Case& c : cases) {
        std::vector<app::ScriptCommand> cmds;
        std::string error;
        EXPECT_FALSE(app::ParseScript(c.text, "s.txt", cmds, error));
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

}  // namespace

TEST(CommandLine, SloppyBotSettingsAndTheLevelReport) {
    std::vector<const char*> argv{"cutboard", "--headless", "--autoplay=sloppy", "--reaction-spread", "0.35",
                                  "--slip-chance", "0.1", "--decoy-chance", "0"};
    auto r = app::ParseOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_DOUBLE_EQ(r.options->sloppy.reactionSpread, 0.35);
    EXPECT_DOUBLE_EQ(r.options->sloppy.slipChance, 0.1);
    EXPECT_DOUBLE_EQ(r.options->sloppy.decoyChance, 0.0);

    argv = {"cutboard", "levels", "report", "--seeds", "7", "--data", "d"};
    r = app::ParseOptions(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->mode, app::Mode::LevelsReport);
    EXPECT_EQ(r.options->reportSeeds, 7);
    EXPECT_EQ(r.options->dataDir, "d");

    const std::vector<std::vector<const char*>> bad = {
        {"cutboard", "--headless", "--autoplay", "--reaction-spread", "0.2"},  // the perfect bot has none
        {"cutboard", "--headless", "--autoplay=sloppy", "--slip-chance", "1.5"},
        {"cutboard", "--headless", "--autoplay=sloppy", "--reaction-spread", "-1"},
        {"cutboard", "levels", "report", "--seeds", "0"},
        {"cutboard", "levels", "report", "--save-dir", "x"},
        {"cutboard", "levels", "bogus"},
    };
    for (const auto& a : bad)
        EXPECT_FALSE(app::ParseOptions(static_cast<int>(a.size()), a.data()).options) << a.back();
}
