// The framework's flow through the executable on the shipped gameplay scene: the menu over the
// track until the first press, the gameplay window's caption and debug results, the result
// window with its camera, and the stored player level.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>

#include "run_cutboard.h"

using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;

namespace {

struct Run {
    testing_app::RunOutput out;
    std::vector<nlohmann::json> dumps;
    // Lines of the flow (windows and levels), in order.
    std::vector<std::string> flow;
};

Run Play(const TempDir& save, const std::string& script, std::vector<std::string> extra = {}) {
    TempDir scripts;
    WriteFile(scripts.path() / "s.txt", script);
    std::vector<std::string> args = {"--headless", "--save-dir", save.str(), "--script", (scripts.path() / "s.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Run r{RunCutboard(args), {}, {}};
    for (const auto& line : r.out.Lines()) {
        if (line.rfind("DUMP ", 0) == 0) r.dumps.push_back(nlohmann::json::parse(line.substr(5)));
        if (line.rfind("Lvl ", 0) == 0 || line.rfind("[WindowSystem] ", 0) == 0) r.flow.push_back(line);
    }
    return r;
}

const nlohmann::json& Component(const nlohmann::json& dump, const std::string& type) {
    for (const auto& c : dump["components"])
        if (c["type"] == type) return c;
    static const nlohmann::json none;
    return none;
}

std::string Pref(const TempDir& save, const std::string& key) {
    auto r = RunCutboard({"prefs", "--save-dir", save.str(), "get", key});
    return r.exitCode == 0 ? r.out.substr(0, r.out.find('\n')) : "<none>";
}

TEST(Flow, TheMenuStandsOverTheTrackUntilTheFirstPressWhichStartsPlayOnce) {
    TempDir save;
    auto r = Play(save,
                  "0.5 dump /MenuWindow\n"
                  "1 press 360 640\n1.05 release 360 640\n"
                  "1.5 dump /MenuWindow\n"
                  "2 press 360 640\n2.05 release 360 640\n"
                  "2.5 quit\n");
    ASSERT_EQ(r.out.exitCode, 0) << r.out.err;
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_EQ(Component(r.dumps[0], "Canvas")["enabled"], true);
    EXPECT_EQ(Component(r.dumps[1], "Canvas")["enabled"], false);
    // The set-up, the menu shown, then the press: hidden before play starts; the second press does nothing.
    const auto hide = std::find(r.flow.begin(), r.flow.end(), "[WindowSystem] Hide");
    const auto started = std::find(r.flow.begin(), r.flow.end(), "Lvl started 0");
    ASSERT_NE(hide, r.flow.end());
    ASSERT_NE(started, r.flow.end());
    EXPECT_LT(hide, started);
    EXPECT_EQ(std::count(r.flow.begin(), r.flow.end(), "Lvl started 0"), 1);
    EXPECT_EQ(r.flow.front(), "Lvl cleared");
    EXPECT_EQ(std::find(r.flow.begin(), r.flow.end(), "Lvl Setup finished") - r.flow.begin(), 3);
}

TEST(Flow, DebugResultsGoThroughTheResultWindowAndTheStoredLevel) {
    struct Case {
        const char* name;
        const char* button;
        const char* holder;
        const char* other;
        std::string storedAfter;
        std::string captionAfter;
    };
    const Case cases[] = {
        {"win", "DebugWin", "Win", "Lose", "{\"level\":1}", "LEVEL 2"},
        {"loss", "DebugLose", "Lose", "Win", "{\"level\":0}", "LEVEL 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir save;
        const std::string script = std::string("0.5 dump /GameplayWindow/Caption\n1 tap\n") +
                                   "2 click /GameplayWindow/" + c.button + "\n" +
                                   "2.5 dump /ResultWindow\n2.5 dump /StageCamera/ResultCamera\n" +
                                   "3.5 click /ResultWindow/" + c.holder + "/Continue\n" +
                                   "4 dump /GameplayWindow/Caption\n4 dump /StageCamera/ResultCamera\n4 quit\n";
        auto r = Play(save, script, {"--debug"});
        ASSERT_EQ(r.out.exitCode, 0) << r.out.err;
        ASSERT_EQ(r.dumps.size(), 5u) << r.out.out;
        EXPECT_EQ(Component(r.dumps[0], "Text")["text"], "LEVEL 1");
        const nlohmann::json& result = r.dumps[1];
        EXPECT_EQ(Component(result, "Canvas")["enabled"], true);
        for (const auto& child : result["children"]) {
            if (child["name"] == c.holder) {
                EXPECT_EQ(child["active"], true);
            } else if (child["name"] == c.other) {
                EXPECT_EQ(child["active"], false);
            } else if (child["name"] == "ScoreLine") {
                EXPECT_EQ(Component(child, "Text")["text"], "score 1");
            }
        }
        EXPECT_EQ(Component(r.dumps[2], "Camera")["enabled"], true);   // the result camera, while shown
        EXPECT_EQ(Component(r.dumps[3], "Text")["text"], c.captionAfter);
        EXPECT_EQ(Component(r.dumps[4], "Camera")["enabled"], false);  // and off again
        EXPECT_EQ(Pref(save, "PlayerData"), c.storedAfter);
        const bool raised = std::find(r.flow.begin(), r.flow.end(), "Lvl up to 1") != r.flow.end();
        EXPECT_EQ(raised, std::string(c.name) == "win");
        // The level the bootstrap plays is another counter: the debug result leaves it alone.
        EXPECT_EQ(Pref(save, "CurrentLevel"), "0");
    }
}

TEST(Flow, ADebugResultShownOverGameplayRunsTheResultStepOnce) {
    // With the result as an overlay the gameplay window stays shown, so a second binding of the
    // debug buttons would still be live when the click reaches it.
    struct Case {
        const char* button;
        std::string storedAfter;
        int raises;
    };
    const Case cases[] = {{"DebugWin", "{\"level\":1}", 1}, {"DebugLose", "{\"level\":0}", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TempDir dir;
        const auto data = testing_app::CopyShippedData(dir);
        const auto scenePath = data / "scenes" / "gameplay.json";
        std::string scene = testing_app::ReadFile(scenePath);
        const std::string off = "\"_showResultOverGamePlay\": false";
        ASSERT_NE(scene.find(off), std::string::npos);
        scene.replace(scene.find(off), off.size(), "\"_showResultOverGamePlay\": true");
        WriteFile(scenePath, scene);
        TempDir save;
        auto r = Play(save, std::string("1 tap\n2 click /GameplayWindow/") + c.button + "\n3 quit\n",
                      {"--debug", "--data", data.string()});
        ASSERT_EQ(r.out.exitCode, 0) << r.out.err;
        const auto ups = std::count_if(r.flow.begin(), r.flow.end(),
                                       [](const std::string& l) { return l.rfind("Lvl up to ", 0) == 0; });
        EXPECT_EQ(ups, c.raises) << r.out.out;
        EXPECT_EQ(Pref(save, "PlayerData"), c.storedAfter);
    }
}

TEST(Flow, WithoutDebugTheDebugButtonsAreHidden) {
    TempDir save;
    auto r = Play(save, "1 dump /GameplayWindow/DebugWin\n1 quit\n");
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["active"], false);
}

TEST(Flow, TheBotPassesTheMenuAndThreeLevelsAndThePlayerRecordIsStored) {
    TempDir save;
    auto r = RunCutboard({"--headless", "--autoplay", "--levels", "3", "--save-dir", save.str()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.LinesStartingWith("RESULT ").size(), 3u);
    EXPECT_EQ(r.LinesStartingWith("[WindowSystem] Hide").size(), 3u);  // one press per level's menu
    EXPECT_EQ(Pref(save, "CurrentLevel"), "3");
    EXPECT_EQ(Pref(save, "PlayerData"), "{\"level\":0}");
}

TEST(Flow, ACameraUnitMadeBeforeTheCamerasManagerIsReportedOnceByName) {
    TempDir dir;
    const auto data = testing_app::CopyShippedData(dir);
    const auto scenePath = data / "scenes" / "gameplay.json";
    nlohmann::json scene = nlohmann::json::parse(testing_app::ReadFile(scenePath));
    auto rig = [](const std::string& name) {
        return nlohmann::json{{"name", name}, {"components", {{{"type", "CameraUnit"}}}}};
    };
    auto& roots = scene["objects"];
    roots.insert(roots.begin(), rig("EarlyRig"));  // scenes are created in file order
    roots.push_back(rig("LateRig"));
    WriteFile(scenePath, scene.dump(2));
    TempDir save;
    auto r = RunCutboard({"--headless", "--data", data.string(), "--save-dir", save.str(), "--seconds", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string all = r.out + r.err;
    const std::string warning = "CameraUnit /EarlyRig: created before the CamerasManager, so it is not registered";
    const size_t first = all.find(warning);
    ASSERT_NE(first, std::string::npos) << all;
    EXPECT_EQ(all.find(warning, first + 1), std::string::npos) << "once";
    EXPECT_EQ(all.find("CameraUnit /LateRig"), std::string::npos) << "a unit after the manager registers quietly";
}

}  // namespace
