// The simulated advertising network: start-up, loads that fill or fail, offline behaviour,
// showing and closing adverts, rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/device.h"
#include "engine/services/ads_simulator.h"

namespace {

class AdsSimulatorTest : public ::testing::Test {
protected:
    AdsSimulatorTest() {
        engine::Reachability::SetFixed(engine::NetworkReachability::ViaLocalArea);
        settings.initSeconds = 0.5f;
        settings.loadSecondsMin = settings.loadSecondsMax = 1.0f;
        settings.fillRate = 1.0f;
        settings.interstitialSeconds = 2.0f;
        settings.rewardedSeconds = 3.0f;
    }
    ~AdsSimulatorTest() override { engine::Reachability::UseSystem(); }

    engine::AdsSimulator& Make() {
        sim = std::make_unique<engine::AdsSimulator>(engine, settings, 7);
        sim->OnSdkInitialized.Add([this](const engine::SdkConfiguration& c) { log.push_back(std::string("init ") + engine::ConsentDialogStateName(c.consentDialogState)); });
        sim->OnInterstitialLoaded.Add([this](const std::string& u) { log.push_back("inter loaded " + u); });
        sim->OnInterstitialLoadFailed.Add([this](const std::string& u, int code) { log.push_back("inter failed " + u + " " + std::to_string(code)); });
        sim->OnInterstitialDisplayFailed.Add([this](const std::string& u, int code) { log.push_back("inter display failed " + std::to_string(code)); });
        sim->OnInterstitialDisplayed.Add([this](const std::string&) { log.push_back("inter shown"); });
        sim->OnInterstitialHidden.Add([this](const std::string&) { log.push_back("inter hidden"); });
        sim->OnRewardedAdLoaded.Add([this](const std::string& u) { log.push_back("rewarded loaded " + u); });
        sim->OnRewardedAdReceivedReward.Add([this](const std::string&, const engine::AdReward& r) { log.push_back("reward " + r.label + " " + std::to_string(r.amount)); });
        sim->OnRewardedAdHidden.Add([this](const std::string&) { log.push_back("rewarded hidden"); });
        return *sim;
    }
    void Run(float seconds, float dt = 0.1f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine.Frame(dt);
    }

    engine::Engine engine;
    engine::AdsSettings settings;
    std::unique_ptr<engine::AdsSimulator> sim;
    std::vector<std::string> log;
};

TEST_F(AdsSimulatorTest, StartsAfterItsDelayAndReportsTheConsentState) {
    settings.consentDialogState = "does-not-apply";
    auto& s = Make();
    s.InitializeSdk();
    Run(0.4f);
    EXPECT_FALSE(s.IsInitialized());
    Run(0.2f);
    EXPECT_TRUE(s.IsInitialized());
    EXPECT_EQ(log, (std::vector<std::string>{"init does-not-apply"}));
}

TEST_F(AdsSimulatorTest, ALoadAnswersAfterItsLatencyAndTheAdvertIsReadyUntilShown) {
    auto& s = Make();
    s.InitializeSdk();
    Run(0.6f);
    s.LoadInterstitial("inter");
    s.LoadInterstitial("inter");  // a second request while loading changes nothing
    Run(0.9f);
    EXPECT_FALSE(s.IsInterstitialReady("inter"));
    Run(0.2f);
    EXPECT_TRUE(s.IsInterstitialReady("inter"));
    EXPECT_FALSE(s.IsRewardedAdReady("inter"));  // the kinds are apart
    s.ShowInterstitial("inter");
    EXPECT_FALSE(s.IsInterstitialReady("inter"));
    EXPECT_TRUE(s.IsShowing());
    Run(2.1f);  // no card on screen: it closes itself after its countdown
    EXPECT_FALSE(s.IsShowing());
    EXPECT_EQ(log, (std::vector<std::string>{"init applies", "inter loaded inter", "inter shown", "inter hidden"}));
}

TEST_F(AdsSimulatorTest, FailuresCarryTheirReason) {
    struct Case {
        const char* name;
        float fillRate;
        bool online;
        bool initFirst;
        std::string expected;
    };
    const Case cases[] = {
        {"no fill", 0.0f, true, true, "inter failed u 204"},
        {"offline", 1.0f, false, true, "inter failed u -1009"},
        {"not started", 1.0f, true, false, "inter failed u -5601"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        settings.fillRate = c.fillRate;
        auto& s = Make();
        if (c.initFirst) {
            s.InitializeSdk();
            Run(0.6f);
        }
        log.clear();
        engine::Reachability::SetFixed(c.online ? engine::NetworkReachability::ViaLocalArea
                                                : engine::NetworkReachability::NotReachable);
        s.LoadInterstitial("u");
        Run(1.1f);
        EXPECT_EQ(log, (std::vector<std::string>{c.expected}));
        EXPECT_FALSE(s.IsInterstitialReady("u"));
        engine::Reachability::SetFixed(engine::NetworkReachability::ViaLocalArea);
    }
}

TEST_F(AdsSimulatorTest, OfflineTheSdkWaitsForAConnectionBeforeItStarts) {
    engine::Reachability::SetFixed(engine::NetworkReachability::NotReachable);
    auto& s = Make();
    s.InitializeSdk();
    Run(3.0f);
    EXPECT_FALSE(s.IsInitialized());
    engine::Reachability::SetFixed(engine::NetworkReachability::ViaLocalArea);
    Run(2.1f);
    EXPECT_TRUE(s.IsInitialized());
}

TEST_F(AdsSimulatorTest, ShowingWhatIsNotLoadedFailsToDisplay) {
    auto& s = Make();
    s.ShowInterstitial("nothing");
    EXPECT_EQ(log, (std::vector<std::string>{"inter display failed -24"}));
    EXPECT_FALSE(s.IsShowing());
}

TEST_F(AdsSimulatorTest, ARewardedAdvertPaysOnlyWhenWatchedToItsEnd) {
    int cards = 0;
    auto& s = Make();
    s.SetPresenter([&](const engine::AdsSimulator::Showing& shown) {
        ++cards;
        EXPECT_TRUE(shown.rewarded);
        EXPECT_FLOAT_EQ(shown.seconds, 3.0f);
        return true;
    });
    s.InitializeSdk();
    Run(0.6f);
    for (float watched : {1.0f, 3.0f}) {
        log.clear();
        s.LoadRewardedAd("r");
        Run(1.1f);
        s.ShowRewardedAd("r");
        Run(5.0f);
        EXPECT_TRUE(s.IsShowing()) << "a card on screen stays until it is closed";
        s.FinishShow(watched);
        EXPECT_FALSE(s.IsShowing());
        if (watched < 3.0f)
            EXPECT_EQ(log, (std::vector<std::string>{"rewarded loaded r", "rewarded hidden"}));
        else
            EXPECT_EQ(log, (std::vector<std::string>{"rewarded loaded r", "reward coins 10", "rewarded hidden"}));
    }
    EXPECT_EQ(cards, 2);
}

TEST_F(AdsSimulatorTest, SettingsOutOfRangeAreNamed) {
    engine::AdsSettings bad;
    bad.fillRate = 1.5f;
    EXPECT_EQ(bad.CheckFields().where, "fillRate");
    bad = {};
    bad.consentDialogState = "maybe";
    EXPECT_EQ(bad.CheckFields().where, "consentDialogState");
    bad = {};
    bad.loadSecondsMin = 2;
    bad.loadSecondsMax = 1;
    EXPECT_EQ(bad.CheckFields().where, "loadSecondsMax");
    bad = {};
    bad.privacyPolicyUrl = "file:///etc/passwd";
    EXPECT_EQ(bad.CheckFields().where, "privacyPolicyUrl");
    EXPECT_TRUE(engine::AdsSettings{}.CheckFields().what.empty());
}

}  // namespace
