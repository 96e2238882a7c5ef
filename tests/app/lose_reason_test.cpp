// The lose panel says what lost the level, on the shipped levels through the executable: the
// objects that got past the knife, or the knife's lives spent on wrong cuts.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "dump_json.h"
#include "run_cutboard.h"

using nlohmann::json;
using testing_app::DumpedComponent;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;

TEST(LoseReason, TheLosePanelNamesWhatLostTheLevel) {
    struct Case {
        int storedLevel;
        std::string taps;
        std::string reason;
    };
    // Level 1 untouched after the press that starts it: its objects pass. Level 3 (the first with
    // decoys) tapped every half second: the decoys are cut and take the knife's lives first.
    std::string spam;
    for (int i = 2; i < 80; ++i) spam += std::to_string(i * 0.5) + " tap\n";
    for (const Case& c : {Case{0, "0.5 tap\n", "Too many got past the knife"},
                          Case{2, spam, "Out of lives: too many wrong cuts"}}) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        const std::string save = (dir.path() / "save").string();
        ASSERT_EQ(RunCutboard({"prefs", "--save-dir", save, "set", "CurrentLevel", std::to_string(c.storedLevel)}).exitCode, 0);
        const auto file = dir.path() / "script.txt";
        WriteFile(file, c.taps + "0.9 dump /GameCanvas/LosePanel/Panel/Card/Reason\n44 dump /GameCanvas/LosePanel/Panel/Card/Reason\n");
        const auto r = RunCutboard({"--headless", "--scene", "Gameplay", "--seconds", "45", "--script", file.string(),
                                    "--save-dir", save});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto dumps = testing_app::Dumps(r);
        ASSERT_EQ(dumps.size(), 2u);
        EXPECT_EQ(dumps[0]["active"], false) << "hidden while the level plays";
        EXPECT_EQ(dumps[1]["active"], true);
        EXPECT_EQ(DumpedComponent(dumps[1], "Text")["text"], c.reason);
        const auto results = r.LinesStartingWith("RESULT ");
        ASSERT_FALSE(results.empty());
        EXPECT_TRUE(json::parse(results[0].substr(7))["failed"].get<bool>());
    }
}
