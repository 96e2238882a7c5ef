// When play starts, through the executable: the shipped configuration holds the track still
// under the menu until the player's first press, which starts play and is not a cut; a
// configuration without holdTrackUntilFirstPress lets the track run under the menu; flow settings
// that skip the menu start play at once; the play interface shows only once play has started;
// and no level runs under the consent dialog, which waits for a break when the connection comes
// back in the middle of a level.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "dump_json.h"
#include "run_cutboard.h"

using testing_app::CopyShippedData;
using testing_app::DumpedChild;
using testing_app::DumpedComponent;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Run {
    testing_app::RunOutput out;
    std::vector<json> dumps;
    std::vector<json> results;
    std::vector<json> sounds;
};

Run Play(const std::string& script, const std::string& seconds, std::vector<std::string> extra = {},
         const fs::path& data = {}) {
    TempDir scripts, save;
    WriteFile(scripts.path() / "s.txt", script);
    std::vector<std::string> args = {"--headless", "--save-dir", save.str(), "--seconds", seconds, "--script",
                                     (scripts.path() / "s.txt").string()};
    if (!data.empty()) args.insert(args.end(), {"--data", data.string()});
    args.insert(args.end(), extra.begin(), extra.end());
    Run r{RunCutboard(args), {}, {}, {}};
    EXPECT_EQ(r.out.exitCode, 0) << r.out.err;
    r.dumps = testing_app::Dumps(r.out);
    for (const auto& line : r.out.LinesStartingWith("RESULT ")) r.results.push_back(json::parse(line.substr(7)));
    for (const auto& line : r.out.LinesStartingWith("SOUNDS ")) r.sounds.push_back(json::parse(line.substr(7)));
    return r;
}

// Where the first and the last board of the track are (boards behind the knife go, so the first
// one changes), and where the stage camera is.
double FirstBoardZ(const json& spawner) { return spawner["children"][0]["position"][2].get<double>(); }
double LastBoardZ(const json& spawner) { return spawner["children"].back()["position"][2].get<double>(); }
double CameraZ(const json& camera) { return camera["position"][2].get<double>(); }

int AllCuts(const json& result) {
    int n = 0;
    for (const auto& [kind, count] : result["cuts"].items()) n += count.get<int>();
    return n;
}

// A copy of the shipped data with its configuration or its flow controller changed.
fs::path DataWith(const TempDir& dir, const std::function<void(json& config, json& flow)>& change) {
    const fs::path data = CopyShippedData(dir);
    json config = json::parse(std::ifstream(data / "config/_GameConfig.json"));
    json scene = json::parse(std::ifstream(data / "scenes/gameplay.json"));
    json* flow = nullptr;
    for (auto& o : scene["objects"])
        if (o["name"] == "Flow") flow = &o["components"][0];
    EXPECT_NE(flow, nullptr);
    if (flow) change(config, *flow);
    WriteFile(data / "config/_GameConfig.json", config.dump(2));
    WriteFile(data / "scenes/gameplay.json", scene.dump(2));
    return data;
}

fs::path DataWithoutTheHold(const TempDir& dir) {
    return DataWith(dir, [](json& config, json&) {
        EXPECT_EQ(config.erase("holdTrackUntilFirstPress"), 1u) << "the shipped configuration holds the track";
    });
}

TEST(PlayStart, AMinuteAtTheMenuLosesNothingAndMovesNothing) {
    const auto r = Play("1 dump /Spawner\n1 dump /StageCamera\n59.9 dump /Spawner\n59.9 dump /StageCamera\n", "60");
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(FirstBoardZ(r.dumps[0]), -3.5) << "the first board is where the spawner laid it";
    EXPECT_EQ(FirstBoardZ(r.dumps[2]), -3.5);
    EXPECT_EQ(CameraZ(r.dumps[3]), CameraZ(r.dumps[1])) << "the camera's glide waits too";
    ASSERT_EQ(r.results.size(), 1u);
    const json& result = r.results[0];
    EXPECT_FALSE(result["ended"].get<bool>());
    EXPECT_FALSE(result["failed"].get<bool>());
    EXPECT_EQ(AllCuts(result), 0) << result.dump();
    const auto level = json::parse(testing_app::ReadFile(fs::path(CUTBOARD_SOURCE_DATA_DIR) / "levels/level_01.json"));
    EXPECT_EQ(result["missesLeft"], level["components"][0]["maxObjectsToNotCut"]) << "no object has passed";
    EXPECT_LT(result["seconds"].get<double>(), 0.1) << "the level's clock waits: only the loading screen's frames";
    EXPECT_EQ(r.out.out.find("Lvl started"), std::string::npos);
}

TEST(PlayStart, ThePressAfterAMinuteStartsPlayAndIsNotACut) {
    const auto r = Play("59.9 dump /Spawner\n60 dump /GameCanvas/Emoji/Picture\n60 tap\n60.1 sounds\n"
                        "60.3 dump /GameCanvas/Emoji/Picture\n61 dump /Spawner\n",
                        "63");
    ASSERT_EQ(r.dumps.size(), 4u);
    EXPECT_EQ(DumpedComponent(r.dumps[2], "RectTransform"), DumpedComponent(r.dumps[1], "RectTransform"))
        << "no emoji comes up";
    EXPECT_NEAR(LastBoardZ(r.dumps[3]), LastBoardZ(r.dumps[0]) - 0.6, 0.02) << "the track moves from the press on";
    ASSERT_EQ(r.sounds.size(), 1u);
    ASSERT_EQ(r.sounds[0].size(), 1u) << "no whoosh: " << r.sounds[0].dump();
    EXPECT_EQ(r.sounds[0][0]["source"], "/Music");
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(AllCuts(r.results[0]), 0) << r.results[0].dump();
    EXPECT_NEAR(r.results[0]["seconds"].get<double>(), 3.0, 0.1) << "the level's clock runs from the press";
    for (const auto& line : r.out.Lines()) EXPECT_NE(line, "Miss");
    EXPECT_NE(r.out.out.find("Lvl started 0"), std::string::npos);
}

TEST(PlayStart, TheMenuIsTheOnlyCallToActionAndTheHintComesWithPlay) {
    // The game canvas (HUD, level badge, tutorial hint) is off under the menu; the press brings
    // it with the hint; the first accepted tap (a miss) takes the hint away.
    const auto r = Play("1 dump /GameCanvas\n1 dump /MenuWindow\n2 tap\n2.2 dump /GameCanvas\n2.2 dump /MenuWindow\n"
                        "4 tap\n4.2 dump /GameCanvas/Tutorial\n",
                        "4.5");
    ASSERT_EQ(r.dumps.size(), 5u);
    EXPECT_EQ(DumpedComponent(r.dumps[0], "Canvas")["enabled"], false);
    EXPECT_EQ(DumpedComponent(r.dumps[1], "Canvas")["enabled"], true);
    EXPECT_EQ(DumpedComponent(DumpedChild(r.dumps[1], "TapToPlay"), "Text")["text"], "TAP TO PLAY");
    EXPECT_EQ(DumpedComponent(r.dumps[2], "Canvas")["enabled"], true);
    EXPECT_EQ(DumpedComponent(r.dumps[3], "Canvas")["enabled"], false);
    const json& hint = DumpedChild(r.dumps[2], "Tutorial");
    ASSERT_TRUE(hint.is_object());
    EXPECT_TRUE(hint["active"].get<bool>()) << "the hint shows once play has started";
    EXPECT_FALSE(r.dumps[4]["active"].get<bool>()) << "and goes at the first accepted tap";
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0]["cuts"]["Miss"], 1);
}

TEST(PlayStart, WithoutTheFieldTheTrackRunsUnderTheMenuAndALevelEndHidesTheMenu) {
    TempDir dir;
    const fs::path data = DataWithoutTheHold(dir);
    // With nobody playing, level 1 is lost at about 21 s, under the menu.
    const auto r = Play("1 dump /Spawner\n2 dump /Spawner\n5 dump /MenuWindow\n22 dump /MenuWindow\n22 dump /GameCanvas\n",
                        "22.5", {}, data);
    ASSERT_EQ(r.dumps.size(), 5u);
    EXPECT_LT(LastBoardZ(r.dumps[1]), LastBoardZ(r.dumps[0])) << "the boards move under the menu";
    EXPECT_EQ(DumpedComponent(r.dumps[2], "Canvas")["enabled"], true);
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_TRUE(r.results[0]["failed"].get<bool>()) << r.results[0].dump();
    EXPECT_EQ(DumpedComponent(r.dumps[3], "Canvas")["enabled"], false) << "the menu hid at the level's end";
    EXPECT_EQ(DumpedComponent(r.dumps[4], "Canvas")["enabled"], true) << "under it, the result panels";
    const json& lose = DumpedChild(DumpedChild(r.dumps[4], "LosePanel"), "Panel");
    ASSERT_TRUE(lose.is_object());
    EXPECT_TRUE(lose["active"].get<bool>());
    EXPECT_EQ(r.out.out.find("Lvl started"), std::string::npos) << "nobody started play";
}

TEST(PlayStart, WithoutTheFieldThePressThatHidesTheMenuIsAlsoATap) {
    TempDir dir;
    const auto r = Play("1 tap\n", "1.5", {}, DataWithoutTheHold(dir));
    ASSERT_EQ(r.results.size(), 1u);
    EXPECT_EQ(r.results[0]["cuts"]["Miss"], 1) << "as the track already runs, the press cuts";
    EXPECT_NE(r.out.out.find("Lvl started 0"), std::string::npos);
}

TEST(PlayStart, FlowSettingsThatSkipTheMenuStartPlayAtOnce) {
    {
        SCOPED_TRACE("_apearsUntil 0: no menu from the stored level 0 on");
        TempDir dir;
        const fs::path data = DataWith(dir, [](json&, json& flow) { flow["_apearsUntil"] = 0; });
        const auto r = Play("1 dump /Spawner\n2 dump /Spawner\n2 dump /MenuWindow\n", "2.5", {}, data);
        ASSERT_EQ(r.dumps.size(), 3u);
        EXPECT_LT(LastBoardZ(r.dumps[1]), LastBoardZ(r.dumps[0]));
        EXPECT_EQ(DumpedComponent(r.dumps[2], "Canvas")["enabled"], false);
        EXPECT_NE(r.out.out.find("Lvl started 0"), std::string::npos);
    }
    {
        // The first set-up shows the menu over the held track; the set-up after a debug result
        // plays at once, and nothing holds the track then.
        SCOPED_TRACE("_apearsOnlyFirstLvlAfterRestart: the menu only at the first set-up");
        TempDir dir;
        const fs::path data = DataWith(dir, [](json&, json& flow) { flow["_apearsOnlyFirstLvlAfterRestart"] = true; });
        const auto r = Play("1 dump /Spawner\n2 dump /Spawner\n2.5 tap\n3 click /GameplayWindow/DebugWin\n"
                            "3.5 click /ResultWindow/Win/Continue\n4 dump /MenuWindow\n4 dump /Spawner\n"
                            "5 dump /Spawner\n",
                            "5.5", {"--debug"}, data);
        ASSERT_EQ(r.dumps.size(), 5u);
        EXPECT_EQ(LastBoardZ(r.dumps[1]), LastBoardZ(r.dumps[0])) << "held under the first menu";
        EXPECT_EQ(DumpedComponent(r.dumps[2], "Canvas")["enabled"], false) << "no menu at the second set-up";
        EXPECT_LT(LastBoardZ(r.dumps[4]), LastBoardZ(r.dumps[3]));
        size_t starts = 0;
        for (const auto& line : r.out.Lines()) starts += line == "Lvl started 0" || line == "Lvl started 1";
        EXPECT_EQ(starts, 2u) << r.out.out;
    }
}

TEST(PlayStart, WithoutAMenuWindowPlayStartsAtOnceInsteadOfBeingHeldForGood) {
    // Nothing could take the press that ends the hold: the level plays, and the log says why.
    TempDir dir;
    const fs::path data = CopyShippedData(dir);
    json scene = json::parse(std::ifstream(data / "scenes/gameplay.json"));
    bool listed = false;
    for (auto& o : scene["objects"]) {
        if (!o.contains("components")) continue;
        for (auto& c : o["components"])
            if (c["type"] == "WindowManager") {
                auto& windows = c["_windows"];
                const auto menu = std::find(windows.begin(), windows.end(), "/MenuWindow");
                listed = menu != windows.end();
                if (listed) windows.erase(menu);
            }
    }
    ASSERT_TRUE(listed) << "the shipped window manager lists the menu";
    WriteFile(data / "scenes/gameplay.json", scene.dump(2));
    const auto r = Play("1 dump /Spawner\n2 dump /Spawner\n", "2.5", {}, data);
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_LT(LastBoardZ(r.dumps[1]), LastBoardZ(r.dumps[0])) << "the track runs";
    EXPECT_NE(r.out.out.find("Lvl started 0"), std::string::npos);
    EXPECT_NE(r.out.out.find("the WindowManager lists no Menu window; play starts at once"), std::string::npos)
        << r.out.out;
}

TEST(PlayStart, TheStoredLevelCaptionShowsOnlyWithTheDebugButtons) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "--debug" : "normal play");
        std::vector<std::string> extra;
        if (debug) extra.push_back("--debug");
        const auto r = Play("1 dump /GameplayWindow\n", "1.5", extra);
        ASSERT_EQ(r.dumps.size(), 1u);
        for (const char* name : {"Caption", "DebugWin", "DebugLose"}) {
            const json& o = DumpedChild(r.dumps[0], name);
            ASSERT_TRUE(o.is_object()) << name;
            EXPECT_EQ(o["active"].get<bool>(), debug) << name;
        }
        EXPECT_EQ(DumpedComponent(DumpedChild(r.dumps[0], "Caption"), "Text")["text"], "LEVEL 1") << "it keeps its text";
    }
}

// The consent dialog on a first start, with a flow that skips the menu so that nothing else
// holds the track: the level waits under the dialog until it is accepted.
TEST(PlayStart, NoLevelRunsUnderTheConsentDialog) {
    TempDir dir;
    const fs::path data = DataWith(dir, [](json&, json& flow) { flow["_apearsUntil"] = 0; });
    json ads = json::parse(std::ifstream(data / "config/ads_settings.json"));
    ads["initSeconds"] = 0.2;
    ads["fillRate"] = 1.0;
    WriteFile(data / "config/ads_settings.json", ads.dump(2));
    const auto r = Play("3 dump /ConsentDialog\n3 dump /Spawner\n6 dump /Spawner\n6 click /ConsentDialog/Panel/Accept\n"
                        "7 dump /ConsentDialog\n7 dump /Spawner\n",
                        "7.5", {"--online"}, data);
    ASSERT_EQ(r.dumps.size(), 5u) << r.out.out;
    ASSERT_TRUE(r.dumps[0].is_object()) << "the dialog is up";
    EXPECT_EQ(LastBoardZ(r.dumps[2]), LastBoardZ(r.dumps[1])) << "the level waits under it";
    EXPECT_TRUE(r.dumps[3].is_null()) << "accepted";
    EXPECT_LT(LastBoardZ(r.dumps[4]), LastBoardZ(r.dumps[2])) << "and plays on";
}

// An interstitial between levels, with a flow that skips the menu: the replayed level waits
// under the advert's card until the player closes it.
TEST(PlayStart, NoLevelRunsUnderAnAdvertsCard) {
    TempDir dir, save;
    const fs::path data = DataWith(dir, [](json&, json& flow) { flow["_apearsUntil"] = 0; });
    json ads = json::parse(std::ifstream(data / "config/ads_settings.json"));
    ads.merge_patch({{"initSeconds", 0.0}, {"fillRate", 1.0}, {"interstitialSeconds", 2.0},
                     {"consentDialogState", "does-not-apply"}});
    WriteFile(data / "config/ads_settings.json", ads.dump(2));
    json loading = json::parse(std::ifstream(data / "scenes/loading.json"));
    for (auto& o : loading["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "AdsEvents") c["InterTime"] = 5;  // the gate opens during the first level
    WriteFile(data / "scenes/loading.json", loading.dump(2));
    // A stored player level past the second: the gate may open.
    ASSERT_EQ(RunCutboard({"prefs", "--save-dir", save.str(), "set", "PlayerData", "{\"level\":2}"}).exitCode, 0);
    TempDir scripts;
    WriteFile(scripts.path() / "s.txt",
              "23 click /GameCanvas/LosePanel/Panel/RetryButton\n24 dump /AdCard\n24 dump /Spawner\n"
              "25.5 dump /Spawner\n26 click /AdCard/Close\n27 dump /AdCard\n27 dump /Spawner\n");
    const auto out = RunCutboard({"--headless", "--online", "--data", data.string(), "--save-dir", save.str(),
                                  "--seconds", "27.5", "--script", (scripts.path() / "s.txt").string()});
    ASSERT_EQ(out.exitCode, 0) << out.err;
    const std::vector<json> dumps = testing_app::Dumps(out);
    ASSERT_EQ(dumps.size(), 5u) << out.out;
    EXPECT_NE(out.out.find("interstitial shown between levels"), std::string::npos) << out.out;
    ASSERT_TRUE(dumps[0].is_object()) << "the card is up";
    EXPECT_EQ(LastBoardZ(dumps[2]), LastBoardZ(dumps[1])) << "the level waits under it";
    EXPECT_TRUE(dumps[3].is_null()) << "closed";
    EXPECT_LT(LastBoardZ(dumps[4]), LastBoardZ(dumps[2])) << "and plays";
}

// A connection that comes back in the middle of a level: the network starts and asks for
// consent, but the dialog waits until the level is over and the next one is set up.
TEST(PlayStart, TheConsentDialogWaitsForTheNextLevelWhenTheConnectionComesBackInPlay) {
    // Offline, the loading screen moves on at once; level 1 is lost at about 21 s of play.
    const auto r = Play(std::string(testing_app::kStartPlay) +
                            "3 network on\n7 dump /ConsentDialog\n7 dump /Spawner\n8 dump /Spawner\n"
                            "22.5 click /GameCanvas/LosePanel/Panel/RetryButton\n23 dump /ConsentDialog\n"
                            "23 dump /MenuWindow\n",
                        "23.5");
    ASSERT_EQ(r.dumps.size(), 5u) << r.out.out;
    EXPECT_TRUE(r.dumps[0].is_null()) << "not over the level in play";
    EXPECT_LT(LastBoardZ(r.dumps[2]), LastBoardZ(r.dumps[1])) << "which plays on";
    EXPECT_NE(r.out.out.find("consent dialog waits for the next level"), std::string::npos) << r.out.out;
    ASSERT_GE(r.results.size(), 1u);
    EXPECT_TRUE(r.results[0]["failed"].get<bool>());
    EXPECT_TRUE(r.dumps[3].is_object()) << "the next level's set-up puts it up";
    EXPECT_EQ(DumpedComponent(r.dumps[4], "Canvas")["enabled"], true) << "over the menu";
}

}  // namespace
