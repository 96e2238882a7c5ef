// The script's `click OBJECT_PATH` through the executable and the shipped gameplay scene: a
// click on the full-screen tap surface is a tap like any other, a click on the area where
// the knife cuts goes through the same event system, and paths that name nothing or no
// interface element are reported with the script line.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "run_cutboard.h"
#include "test_level.h"

using testing_app::CopyShippedData;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class ScriptClick : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = CopyShippedData(dir_);
        WriteFile(data_ / "levels/level_01.json", testing_app::kLevel);
    }
    testing_app::RunOutput Run(const std::string& script, double seconds) {
        TempDir save;
        WriteFile(dir_.path() / "script.txt", script);
        return RunCutboard({"--headless", "--data", data_.string(), "--save-dir", save.str(), "--seconds",
                            std::to_string(seconds), "--width", "720", "--height", "1280", "--script",
                            (dir_.path() / "script.txt").string()});
    }
    static json Result(const testing_app::RunOutput& r) {
        const auto lines = r.LinesStartingWith("RESULT ");
        return lines.empty() ? json() : json::parse(lines.back().substr(7));
    }
    TempDir dir_;
    fs::path data_;
};

TEST_F(ScriptClick, AClickOnTheTapSurfaceIsATap) {
    // The first click starts play from the menu (no cut); the next two are a miss and a cut.
    const auto r = Run("0.08 click /TapCanvas/TapSurface\n2 click /TapCanvas/TapSurface\n"
                       "7.9 click /TapCanvas/TapSurface\n", 9);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json result = Result(r);
    EXPECT_EQ(result["cuts"]["Miss"], 1);
    EXPECT_EQ(result["cuts"]["Perfect"], 1);
    EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
}

TEST_F(ScriptClick, TheSceneShowsItsEventSystemTapSurfaceAndInputManager) {
    const auto r = Run("1 dump /TapCanvas/TapSurface\n1 dump /EventSystem\n", 1.5);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto dumps = r.LinesStartingWith("DUMP ");
    ASSERT_EQ(dumps.size(), 2u);
    const json surface = json::parse(dumps[0].substr(5));
    EXPECT_TRUE(surface["active"].get<bool>());
    const json& comps = surface["components"];
    ASSERT_GE(comps.size(), 5u);
    EXPECT_EQ(comps[0]["type"], "RectTransform");
    EXPECT_EQ(comps[0]["screenRect"], json::parse("[0, 0, 720, 1280]"));
    EXPECT_EQ(comps[1]["type"], "NonDrawingGraphic");
    EXPECT_EQ(comps[1]["raycastTarget"], true);
    // The input manager rebuilt the first trigger into its eleven slots; the second keeps
    // the bound tap.
    EXPECT_EQ(comps[3]["type"], "PointerEventTrigger");
    ASSERT_EQ(comps[3]["m_Delegates"].size(), 11u);
    EXPECT_EQ(comps[3]["m_Delegates"][2]["eventID"], "PointerDown");
    EXPECT_EQ(comps[4]["m_Delegates"][0]["callback"][0]["method"], "OnTapDown");
    const json es = json::parse(dumps[1].substr(5));
    EXPECT_EQ(es["components"][0]["type"], "EventSystem");
    EXPECT_EQ(es["components"][0]["current"], true);
}

TEST_F(ScriptClick, PathsThatNameNoInterfaceElementAreReportedWithTheLine) {
    const auto r = Run(std::string(testing_app::kStartPlay) + "1 click /NoSuchThing\n1.5 click /_GameManager\n2 tap\n", 3);
    ASSERT_EQ(r.exitCode, 0) << r.err;  // the run goes on
    const std::string all = r.out + r.err;
    EXPECT_NE(all.find("script line 2: click /NoSuchThing: no such object"), std::string::npos) << all;
    EXPECT_NE(all.find("script line 3: click /_GameManager: not an interface element"), std::string::npos) << all;
    EXPECT_EQ(Result(r)["cuts"]["Miss"], 1);  // the tap after them still counts
}

TEST_F(ScriptClick, AClickWithoutAnObjectPathStopsTheRunBeforeItStarts) {
    for (const char* line : {"1 click\n", "1 click TapSurface\n", "1 click /A//B\n", "1 click /A /B\n"}) {
        const auto r = Run(std::string("0.5 tap\n") + line, 1);
        EXPECT_EQ(r.exitCode, 2) << line;
        EXPECT_NE(r.err.find("script.txt: line 2: click"), std::string::npos) << line << r.err;
        EXPECT_TRUE(r.LinesStartingWith("RESULT ").empty()) << line;
    }
}

}  // namespace
