// The loading screen, the consent dialog and adverts through the executable, on the shipped
// scenes with the simulated network tuned per case.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>

#include "run_cutboard.h"

using testing_app::CopyShippedData;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;

namespace {

// A copy of the data whose advertising settings take these changes.
fs::path DataWithAds(const TempDir& dir, const nlohmann::json& changes) {
    const fs::path data = CopyShippedData(dir);
    // Works on the copied file, so the shipped settings stay as they are.
    nlohmann::json settings = nlohmann::json::parse(std::ifstream(data / "config/ads_settings.json"));
    // merge_patch replaces the named keys and keeps the rest, but a patch that is not an object
    // would replace the whole document. An argument of {} makes a null value, so it is skipped and
    // the settings stay as shipped.
    if (changes.is_object()) settings.merge_patch(changes);
    WriteFile(data / "config/ads_settings.json", settings.dump(2));
    return data;
}

// The bar's fill amount in a DUMP line of "/LoadingCanvas/Bar/Fill", or -1 when the loading
// screen is gone (the dump printed null).
double Fill(const std::string& dumpLine) {
    // Five characters, the length of "DUMP ", come before the JSON.
    const auto doc = nlohmann::json::parse(dumpLine.substr(5));
    if (doc.is_null()) return -1;
    for (const auto& c : doc["components"])
        if (c["type"] == "Image") return c["fillAmount"].get<double>();
    // The object exists but has no Image. This differs from -1 so that it cannot pass for a
    // loading screen that is gone.
    return -2;
}

// One scripted run: its output, and a fill amount for each DUMP line in the order printed.
struct Run {
    testing_app::RunOutput out;
    std::vector<double> fills;
};

// Passes no time limit, so each script ends the run with its own quit. The script lives in a
// separate temporary directory, which keeps the save folder to what the game and the test put
// there.
Run Play(const fs::path& data, const TempDir& save, const std::string& script, std::vector<std::string> extra = {}) {
    TempDir scripts;
    WriteFile(scripts.path() / "s.txt", script);
    std::vector<std::string> args = {"--headless", "--data", data.string(), "--save-dir", save.str(),
                                     "--script", (scripts.path() / "s.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    Run r{RunCutboard(args), {}};
    // Done for every dump, whatever object it shows. The consent tests dump the dialog instead of
    // the bar, ignore these numbers and read the raw lines.
    for (const auto& line : r.out.LinesStartingWith("DUMP ")) r.fills.push_back(Fill(line));
    return r;
}

TEST(LoadingScreen, OfflineTheFullBarIsDrawnOnceAndThenTheGameplaySceneFollows) {
    TempDir dir, save;
    const fs::path data = DataWithAds(dir, {});
    // One dump at the start of each frame of 0.01 s: what the frame before it left drawn.
    std::string script;
    for (int frame = 0; frame <= 4; ++frame) script += "0.0" + std::to_string(frame) + " dump /LoadingCanvas/Bar/Fill\n";
    auto r = Play(data, save, script + "0.05 quit\n", {"--dt", "0.01"});
    ASSERT_EQ(r.out.exitCode, 0) << r.out.err;
    ASSERT_EQ(r.fills.size(), 5u);
    EXPECT_EQ(r.fills[0], 0.0);  // before the loading screen's start
    // Both advert phases end at once offline; the load phase creeps one step, then the loaded
    // scene waits one drawn frame with the full bar before it replaces the loading screen.
    const std::vector<double> afterStart(r.fills.begin() + 1, r.fills.end());
    const auto full = std::find(afterStart.begin(), afterStart.end(), 1.0);
    ASSERT_NE(full, afterStart.end()) << "the bar never showed 1";
    EXPECT_NEAR(*(full - 1), 0.851, 1e-5) << "0.85, then one step of the load phase";
    ASSERT_NE(full + 1, afterStart.end());
    EXPECT_EQ(*(full + 1), -1) << "the next frame plays the level";
}

TEST(LoadingScreen, OnlineTheBarFollowsTheAdverts) {
    // `min` and `max` hold one bound per dump in the script. A pair of -1 and -1 demands that the
    // loading screen is gone by then.
    struct Case {
        const char* name;
        nlohmann::json settings;
        std::string script;
        std::vector<double> min, max;
    };
    // The first case is past one advert at 1 s, with the bar near 0.6, and done by 3 s because the
    // second arrives after 2 s. In the second case that advert would take 100 s and the wait
    // itself 5 s, so only the lost connection at 1.5 s can explain a closed screen at 1.55 s. In
    // the third, 4.9 s is just before the first wait ends, 7 s lies inside the second, and 10.2 s
    // is just after both, 5 + 5 = 10 s.
    const Case cases[] = {
        {"interstitial at once, rewarded late",
         {{"initSeconds", 0.0}, {"fillRate", 1.0}, {"interstitialLoadSeconds", 0.0}, {"rewardedLoadSeconds", 2.0}},
         "1 dump /LoadingCanvas/Bar/Fill\n3 dump /LoadingCanvas/Bar/Fill\n3 quit\n",
         {0.58, -1}, {0.62, -1}},
        {"a connection lost while waiting for the second advert",
         {{"initSeconds", 0.0}, {"fillRate", 1.0}, {"interstitialLoadSeconds", 0.0}, {"rewardedLoadSeconds", 100.0}},
         "1 dump /LoadingCanvas/Bar/Fill\n1.5 network off\n1.55 dump /LoadingCanvas/Bar/Fill\n1.6 quit\n",
         {0.58, -1}, {0.62, -1}},
        {"a network that never fills: each wait ends at 5 s",
         {{"fillRate", 0.0}},
         "4.9 dump /LoadingCanvas/Bar/Fill\n7 dump /LoadingCanvas/Bar/Fill\n10.2 dump /LoadingCanvas/Bar/Fill\n10.2 quit\n",
         {0.28, 0.55, -1}, {0.30, 0.68, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir, save;
        // The scripts click no consent dialog, so the runs declare that consent does not apply.
        auto r = Play(DataWithAds(dir, c.settings), save, c.script, {"--online", "--consent", "does-not-apply"});
        ASSERT_EQ(r.out.exitCode, 0) << r.out.err;
        // The loop below indexes the bounds by dump, so the counts must agree first.
        ASSERT_EQ(r.fills.size(), c.min.size()) << r.out.out;
        for (size_t i = 0; i < r.fills.size(); ++i) {
            EXPECT_GE(r.fills[i], c.min[i]) << "dump " << i;
            EXPECT_LE(r.fills[i], c.max[i]) << "dump " << i;
        }
    }
}

// Both runs use the same save folder, which is what carries the acceptance from the first to the
// second.
TEST(ConsentDialog, ShownOnAFreshSaveUntilAcceptedAndNeverAgain) {
    TempDir dir, save;
    // A start-up of 0.2 s puts the dump at 0.1 s before the network is ready and the one at 1 s
    // well after it.
    const fs::path data = DataWithAds(dir, {{"initSeconds", 0.2}});
    // The two links are clicked before Accept, since accepting removes the dialog and its buttons.
    // Each must open exactly once.
    const std::string script =
        "0.1 dump /ConsentDialog\n"
        "1 dump /ConsentDialog\n"
        "1.2 click /ConsentDialog/Panel/Terms\n"
        "1.4 click /ConsentDialog/Panel/Privacy\n"
        "1.6 click /ConsentDialog/Panel/Accept\n"
        "1.8 dump /ConsentDialog\n"
        "2 quit\n";
    auto first = Play(data, save, script, {"--online"});
    ASSERT_EQ(first.out.exitCode, 0) << first.out.err;
    const auto dumps = first.out.LinesStartingWith("DUMP ");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0], "DUMP null");  // the network has not started yet
    EXPECT_NE(dumps[1], "DUMP null");  // it has, and asks
    EXPECT_EQ(dumps[2], "DUMP null");  // accepted: gone
    EXPECT_EQ(first.out.LinesStartingWith("link opened: https://ads.example.com/terms-of-service").size(), 1u);
    EXPECT_EQ(first.out.LinesStartingWith("link opened: https://ads.example.com/privacy-policy").size(), 1u);
    // Read back by a separate process, so the answer must have been written to the save folder and
    // not just kept in memory.
    auto accepted = RunCutboard({"prefs", "--save-dir", save.str(), "get", "accepted"});
    EXPECT_EQ(accepted.out, "1\n");

    // The dump is at 1 s again, when the first run did show the dialog, so null here comes from
    // the stored answer and not from asking too early.
    auto second = Play(data, save, "1 dump /ConsentDialog\n1 quit\n", {"--online"});
    EXPECT_EQ(second.out.LinesStartingWith("DUMP "), (std::vector<std::string>{"DUMP null"}));
}

TEST(ConsentDialog, NotShownWhereConsentDoesNotApply) {
    TempDir dir, save;
    // The save is fresh, so no earlier acceptance can hide the dialog; the setting alone has to.
    auto r = Play(DataWithAds(dir, {{"initSeconds", 0.2}, {"consentDialogState", "does-not-apply"}}), save,
                  "1 dump /ConsentDialog\n1 quit\n", {"--online"});
    EXPECT_EQ(r.out.LinesStartingWith("DUMP "), (std::vector<std::string>{"DUMP null"}));
}

TEST(ConsentDialog, KeysAndAdUnitsNeverReachTheLog) {
    TempDir dir, save;
    // The settings are left unpatched, so the values searched for are the very ones the executable
    // loads.
    const fs::path data = CopyShippedData(dir);
    const auto settings = nlohmann::json::parse(std::ifstream(data / "config/ads_settings.json"));
    auto r = Play(data, save, "3 quit\n", {"--online", "--log", (save.path() / "log.txt").string()});
    // The log file, standard output and standard error are searched as one text, so a value
    // printed to any of them fails the test.
    const std::string log = testing_app::ReadFile(save.path() / "log.txt") + r.out.out + r.out.err;
    for (const char* key : {"sdkKey", "interstitialAdUnitId", "rewardedAdUnitId"})
        EXPECT_EQ(log.find(settings[key].get<std::string>()), std::string::npos) << key;
    // This setting is a list, so each identifier in it is looked for separately.
    for (const auto& id : settings["testDeviceAdvertisingIds"]) EXPECT_EQ(log.find(id.get<std::string>()), std::string::npos);
}

}  // namespace

namespace {

TEST(Interstitial, ShownBetweenLevelsWhenTheGateIsOpenAndClosedByTheBot) {
    TempDir dir, save;
    // The network starts at once and fills every request, so a missing interstitial cannot be
    // blamed on loading. Consent does not apply, which keeps the dialog out of the way.
    const fs::path data = DataWithAds(dir, {{"initSeconds", 0.0}, {"fillRate", 1.0}, {"interstitialSeconds", 2.0},
                                            {"consentDialogState", "does-not-apply"}});
    // A short cooldown, and a stored player level past the second, so the gate opens.
    nlohmann::json loading = nlohmann::json::parse(std::ifstream(data / "scenes/loading.json"));
    // The component is found by its type, wherever it sits in the scene. The references matter:
    // with copies the edit would be lost and the file written back unchanged.
    for (auto& o : loading["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "AdsEvents") c["InterTime"] = 5;
    WriteFile(data / "scenes/loading.json", loading.dump(2));
    // Must be stored before the run, as the executable reads the player level from the save
    // folder.
    ASSERT_EQ(RunCutboard({"prefs", "--save-dir", save.str(), "set", "PlayerData", "{\"level\":2}"}).exitCode, 0);

    // There is no script and no time limit: the run ends after two levels, which it reaches only
    // if something closes each interstitial.
    auto run = RunCutboard({"--headless", "--online", "--autoplay", "--levels", "2", "--data", data.string(),
                            "--save-dir", save.str()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // One at each reload: the 5 s cooldown has run out again before the next one.
    EXPECT_EQ(run.LinesStartingWith("interstitial shown between levels").size(), 2u) << run.out;
    EXPECT_EQ(run.LinesStartingWith("RESULT ").size(), 2u);  // the bot closed the card and played on

    // The same data and save folder with --no-ads as the only new argument, so the short cooldown
    // and stored level still favour an advert and its absence is due to the flag.
    auto off = RunCutboard({"--headless", "--online", "--no-ads", "--autoplay", "--levels", "2", "--data",
                            data.string(), "--save-dir", save.str()});
    ASSERT_EQ(off.exitCode, 0) << off.err;
    EXPECT_TRUE(off.LinesStartingWith("interstitial shown between levels").empty());
}

}  // namespace
