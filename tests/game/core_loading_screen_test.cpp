// The loading screen's bar and scene load against a scripted advertising service: the exact
// values a frame leaves, offline, with adverts ready early or late, a lost connection and a
// network that never fills.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/services/ads_service.h"
#include "engine/ui/image.h"
#include "framework/analytics/ads_events.h"
#include "game/core/loading_screen_logic.h"
#include "support/code_scenes.h"

namespace {

class ReadyAds final : public engine::AdsService {
public:
    void SetSdkKey(const std::string&) override {}
    void InitializeSdk() override {}
    bool IsInitialized() const override { return true; }
    void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>&) override {}
    void SetHasUserConsent(bool) override {}
    bool HasUserConsent() const override { return false; }
    void LoadInterstitial(const std::string&) override {}
    void LoadRewardedAd(const std::string&) override {}
    bool IsInterstitialReady(const std::string&) const override { return inter; }
    bool IsRewardedAdReady(const std::string&) const override { return rewarded; }
    void ShowInterstitial(const std::string&) override {}
    void ShowRewardedAd(const std::string&) override {}
    bool IsShowing() const override { return false; }
    bool inter = false;
    bool rewarded = false;
};

class LoadingScreen : public ::testing::Test {
protected:
    LoadingScreen() {
        engine::TypeRegistry::Global().Component<LoadingScreenLogic>("LoadingScreenLogic");
        engine::AdsService::SetCurrent(&ads);
        engine::Reachability::SetFixed(engine::NetworkReachability::ViaLocalArea);
        scenes.Add("loading.json");
        scenes.Add("gameplay.json");
        engine.SetSceneSource(&scenes);
        engine.SetBuildList({{"Loading", "loading.json"}, {"Gameplay", "gameplay.json"}});
        std::string error;
        EXPECT_TRUE(engine.LoadSceneNow(0, error)) << error;
        // The bar survives the scene load, so the values the last frame left stay readable.
        engine::Object* bar = engine.CreateObject("Bar");
        engine.DontDestroyOnLoad(bar);
        fill = bar->AddComponent<engine::Image>();
        logic = engine.CreateObject("Loading")->AddComponent<LoadingScreenLogic>();
        logic->_fillImage = fill;
    }
    ~LoadingScreen() override {
        engine::AdsService::SetCurrent(nullptr);
        engine::Reachability::UseSystem();
    }
    bool OnGameplay() { return engine.activeScene().buildIndex() == 1; }
    // The frame of the load's start has left the bar one step into the load phase; the next
    // frame finds the scene loaded and shows the full bar, which is drawn before the frame
    // after replaces the loading screen.
    void ExpectTheFullBarThenGameplay(float frameTime) {
        EXPECT_NEAR(fill->fillAmount, 0.851f, 1e-5f);  // 0.85, then one step of the load phase
        EXPECT_FALSE(OnGameplay());
        engine.Frame(frameTime);
        EXPECT_EQ(fill->fillAmount, 1.0f);
        EXPECT_FALSE(OnGameplay()) << "the full bar is drawn first";
        engine.Frame(frameTime);
        EXPECT_TRUE(OnGameplay());
    }

    ReadyAds ads;
    testsupport::CodeScenes scenes;
    engine::Engine engine;
    engine::Image* fill = nullptr;
    LoadingScreenLogic* logic = nullptr;
};

TEST_F(LoadingScreen, OfflineBothPhasesEndInTheStartFrameAndTheGameplaySceneLoadsAtOnce) {
    engine::Reachability::SetFixed(engine::NetworkReachability::NotReachable);
    engine.Frame(1 / 60.0f);
    ExpectTheFullBarThenGameplay(1 / 60.0f);
}

TEST_F(LoadingScreen, AnInterstitialReadyAtOnceAndARewardedOneLate) {
    ads.inter = true;
    engine.Frame(1 / 60.0f);
    EXPECT_NEAR(fill->fillAmount, 0.551f, 1e-5f);  // phase 1 ended at 0.55, phase 2 crept once
    for (int i = 0; i < 99; ++i) engine.Frame(1 / 60.0f);
    EXPECT_NEAR(fill->fillAmount, 0.65f, 1e-4f);
    EXPECT_FALSE(OnGameplay());
    ads.rewarded = true;
    engine.Frame(1 / 60.0f);
    ExpectTheFullBarThenGameplay(1 / 60.0f);
}

TEST_F(LoadingScreen, AConnectionLostDuringTheSecondPhaseEndsItAtTheNextFrame) {
    ads.inter = true;
    for (int i = 0; i < 10; ++i) engine.Frame(1 / 60.0f);
    engine::Reachability::SetFixed(engine::NetworkReachability::NotReachable);
    engine.Frame(1 / 60.0f);
    ExpectTheFullBarThenGameplay(1 / 60.0f);
}

TEST_F(LoadingScreen, ANetworkThatNeverFillsEndsEachPhaseAtTheBound) {
    logic->maxAdWaitSeconds = 1.0f;
    engine::LogCapture log;
    for (int i = 0; i < 9; ++i) engine.Frame(0.1f);
    EXPECT_LT(fill->fillAmount, 0.55f);
    EXPECT_GT(fill->fillAmount, 0.0f);
    engine.Frame(0.1f);
    engine.Frame(0.1f);
    EXPECT_GT(fill->fillAmount, 0.55f);  // in the second phase
    EXPECT_FALSE(OnGameplay());
    for (int i = 0; i < 10 && fill->fillAmount < 0.85f; ++i) engine.Frame(0.1f);
    ExpectTheFullBarThenGameplay(0.1f);
    EXPECT_EQ(log.Count("loading screen: no advert after 1 s; going on without it"), 2);
}

TEST_F(LoadingScreen, TheBarNeverPassesACapByMoreThanOneStep) {
    // Phase 1 caps at 0.55: with no advert for long, the bar stops there.
    logic->maxAdWaitSeconds = 100.0f;
    for (int i = 0; i < 700; ++i) engine.Frame(1 / 60.0f);
    EXPECT_LE(fill->fillAmount, 0.551f);
    EXPECT_GE(fill->fillAmount, 0.549f);
}

}  // namespace
