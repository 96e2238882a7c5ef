// The advertising driver against a scripted service: start-up, consent, retries with back-off,
// the keepers of the two adverts, the cooldown gate and the stopwatch.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/platform/prefs.h"
#include "engine/services/ads_service.h"
#include "engine/services/consent_dialog.h"
#include "framework/analytics/ads_events.h"
#include "framework/playerstats/player_statistics.h"

namespace {

using Kobu::Analytics::AdsEvents;

// Answers nothing by itself: each test raises the notifications it needs.
class ScriptedAds final : public engine::AdsService {
public:
    void SetSdkKey(const std::string& k) override { calls.push_back("key"), key = k; }
    void InitializeSdk() override { calls.push_back("init"); }
    bool IsInitialized() const override { return true; }
    void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids) override {
        testDeviceCalls.push_back(ids);
    }
    void SetHasUserConsent(bool c) override { consent.push_back(c); }
    bool HasUserConsent() const override { return !consent.empty() && consent.back(); }
    void LoadInterstitial(const std::string& u) override { loads.push_back({engine::Time::time(), "inter " + u}); }
    void LoadRewardedAd(const std::string& u) override { loads.push_back({engine::Time::time(), "rewarded " + u}); }
    bool IsInterstitialReady(const std::string&) const override { return interReady; }
    bool IsRewardedAdReady(const std::string&) const override { return rewardedReady; }
    void ShowInterstitial(const std::string&) override {}
    void ShowRewardedAd(const std::string&) override {}
    bool IsShowing() const override { return false; }

    struct Load {
        double time;
        std::string what;
    };
    std::vector<std::string> calls;
    std::string key;
    std::vector<std::vector<std::string>> testDeviceCalls;
    std::vector<bool> consent;
    std::vector<Load> loads;
    bool interReady = false;
    bool rewardedReady = false;
};

class AdsEventsTest : public ::testing::Test {
protected:
    AdsEventsTest() {
        engine::TypeRegistry::Global().Component<AdsEvents>("AdsEvents");
        AdsEvents::ResetClassStateForTests();
        engine::Prefs::Close();  // a store in memory
        Kobu::PlayerStats::PlayerStatistics::ResetForTests();
        engine::AdsService::SetCurrent(&ads);
        settings.sdkKey = "k";
        settings.interstitialAdUnitId = "inter-unit";
        settings.rewardedAdUnitId = "rewarded-unit";
        settings.testDeviceAdvertisingIds = {"a", "b", "c"};
        settings.termsOfServiceUrl = "https://example.org/terms";
        settings.privacyPolicyUrl = "https://example.org/privacy";
        engine::ConsentDialog::SetPresenter([this](const std::shared_ptr<engine::ConsentDialog>& d) {
            dialogs.push_back(d);
            return true;
        });
    }
    ~AdsEventsTest() override {
        engine::AdsService::SetCurrent(nullptr);
        engine::ConsentDialog::SetPresenter(nullptr);
        AdsEvents::ResetClassStateForTests();
        Kobu::PlayerStats::PlayerStatistics::ResetForTests();
    }

    AdsEvents& Make(int interTime = 60) {
        // Fields are set before creation runs, as when the component comes from data.
        engine::Object* o = engine.CreateObject("Ads");
        o->SetActive(false);
        auto* a = o->AddComponent<AdsEvents>();
        a->InterTime = interTime;
        a->settings = &settings;
        o->SetActive(true);
        engine.Frame(0.0f);  // start
        return *a;
    }
    void Initialized(engine::ConsentDialogState state = engine::ConsentDialogState::Applies) {
        ads.OnSdkInitialized.Raise(engine::SdkConfiguration{state});
    }
    void Run(double seconds, float dt = 0.05f) {
        const double end = engine.time().time + seconds;
        while (engine.time().time < end - 1e-6) engine.Frame(dt);
    }
    // Times of the loads of one kind, relative to `since`.
    std::vector<double> LoadTimes(const std::string& kind, double since) const {
        std::vector<double> out;
        for (const auto& l : ads.loads)
            if (l.what.rfind(kind, 0) == 0 && l.time >= since - 1e-6) out.push_back(std::round((l.time - since) * 100) / 100);
        return out;
    }

    engine::Engine engine;
    ScriptedAds ads;
    engine::AdsSettings settings;
    std::vector<std::shared_ptr<engine::ConsentDialog>> dialogs;
};

TEST_F(AdsEventsTest, StartsTheServiceAndOnItsStartLoadsBothAdvertsWithTheTestDevicesOneByOne) {
    Make();
    EXPECT_EQ(ads.calls, (std::vector<std::string>{"key", "init"}));
    EXPECT_EQ(ads.key, "k");
    Initialized();
    EXPECT_EQ(ads.testDeviceCalls, (std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}}));
    ASSERT_GE(ads.loads.size(), 2u);
    EXPECT_EQ(ads.loads[0].what, "inter inter-unit");
    EXPECT_EQ(ads.loads[1].what, "rewarded rewarded-unit");
    EXPECT_EQ(AdsEvents::interstitialAdUnitId, "inter-unit");
}

TEST_F(AdsEventsTest, FailedLoadsAreRetriedAfterTwoToSixtyFourSecondsAndALoadResetsTheCount) {
    Make();
    Initialized();
    ads.loads.clear();
    const double t0 = engine.time().time;
    // Seven failures in a row: each retry is asked for 2, 4, 8, 16, 32, 64, 64 s after its failure.
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    double at = t0;
    for (double delay : expected) {
        ads.OnInterstitialLoadFailed.Raise("inter-unit", 204);
        Run(delay + 0.05);
        const auto times = LoadTimes("inter", at);
        ASSERT_EQ(times.size(), 1u) << "after a failure at " << at - t0;
        EXPECT_NEAR(times[0], delay, 0.06);
        at = engine.time().time;
    }
    ads.OnInterstitialLoaded.Raise("inter-unit");
    ads.OnInterstitialLoadFailed.Raise("inter-unit", 204);
    Run(2.05);
    EXPECT_EQ(LoadTimes("inter", at).size(), 1u);
}

TEST_F(AdsEventsTest, TheRewardedRetryCountIsApartFromTheInterstitialOne) {
    auto& a = Make();
    Initialized();
    for (int i = 0; i < 4; ++i) ads.OnInterstitialLoadFailed.Raise("inter-unit", 204);
    ads.OnRewardedAdLoadFailed.Raise("rewarded-unit", 204);
    EXPECT_EQ(a.retryAttemptCount(), 4);
    EXPECT_EQ(a.retryAttemptRCount(), 1);
    const double t0 = engine.time().time;
    ads.loads.clear();
    Run(2.05);
    EXPECT_EQ(LoadTimes("rewarded", t0).size(), 1u);
}

TEST_F(AdsEventsTest, ClosingAndRewardsRaiseTheClassEventsAndReloadAtOnce) {
    Make();
    Initialized();
    int dismissed = 0, rewarded = 0, rewardDismissed = 0;
    AdsEvents::InterstialDismissed.Add([&] { ++dismissed; });
    AdsEvents::GetReward.Add([&] { ++rewarded; });
    AdsEvents::RewardDismissed.Add([&] { ++rewardDismissed; });
    ads.loads.clear();
    ads.OnInterstitialHidden.Raise("inter-unit");
    ads.OnRewardedAdReceivedReward.Raise("rewarded-unit", engine::AdReward{"anything", -3});
    ads.OnRewardedAdHidden.Raise("rewarded-unit");
    ads.OnRewardedAdDisplayFailed.Raise("rewarded-unit", -1);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(rewarded, 1);
    EXPECT_EQ(rewardDismissed, 1);
    ASSERT_EQ(ads.loads.size(), 3u);
    EXPECT_EQ(ads.loads[0].what, "inter inter-unit");
    EXPECT_EQ(ads.loads[1].what, "rewarded rewarded-unit");
    EXPECT_EQ(ads.loads[2].what, "rewarded rewarded-unit");
}

TEST_F(AdsEventsTest, TheRewardedKeeperAsksEveryTenSecondsWhileNoneIsReady) {
    Make();
    Initialized();
    const double t0 = engine.time().time;
    Run(25);
    // One at once from the keeper (the start-up load came just before it), then at 10 and 20 s.
    EXPECT_EQ(LoadTimes("rewarded", t0), (std::vector<double>{0, 0, 10, 20}));
    ads.rewardedReady = true;
    const double t1 = engine.time().time;
    Run(20);
    EXPECT_TRUE(LoadTimes("rewarded", t1).empty());
}

TEST_F(AdsEventsTest, ConsentIsAskedUntilTheDialogWasClosedOnce) {
    struct Case {
        const char* name;
        engine::ConsentDialogState state;
        int accepted;
        bool dialog;
    };
    const Case cases[] = {
        {"applies", engine::ConsentDialogState::Applies, 0, true},
        {"undetermined", engine::ConsentDialogState::Unknown, 0, true},
        {"does not apply", engine::ConsentDialogState::DoesNotApply, 0, false},
        {"already accepted", engine::ConsentDialogState::Applies, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        ads.consent.clear();
        engine::Prefs::DeleteAll();
        if (c.accepted) engine::Prefs::SetInt("accepted", 1);
        auto& a = Make();
        Initialized(c.state);
        ASSERT_EQ(dialogs.size(), c.dialog ? 1u : 0u);
        EXPECT_TRUE(ads.consent.empty());
        if (c.dialog) {
            EXPECT_EQ(dialogs[0]->termsOfServiceUrl(), "https://example.org/terms");
            EXPECT_EQ(dialogs[0]->privacyPolicyUrl(), "https://example.org/privacy");
            dialogs[0]->Close();
            EXPECT_EQ(engine::Prefs::GetInt("accepted"), 1);
            EXPECT_EQ(ads.consent, (std::vector<bool>{true}));
        }
        engine::Destroy(&a.object());
        engine.Frame(0.0f);
    }
}

TEST_F(AdsEventsTest, QuittingBeforeTheDialogWasEverClosedWithdrawsConsent) {
    Make();
    Initialized();
    engine.Shutdown();
    EXPECT_EQ(ads.consent, (std::vector<bool>{false}));

    ads.consent.clear();
    engine::Prefs::SetInt("accepted", 1);
    engine::Engine second;
    auto* a = second.CreateObject("Ads")->AddComponent<AdsEvents>();
    a->settings = &settings;
    second.Frame(0.0f);
    second.Shutdown();
    EXPECT_TRUE(ads.consent.empty());
}

TEST_F(AdsEventsTest, TheCooldownGateOpensOnlyFromTheThirdStoredLevel) {
    struct Case {
        int storedLevel;
        bool open;
    };
    for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.storedLevel);
        AdsEvents::canShow = false;
        engine::Prefs::SetString("PlayerData", "{\"level\":" + std::to_string(c.storedLevel) + "}");
        Kobu::PlayerStats::PlayerStatistics::ResetForTests();
        auto& a = Make(/*interTime=*/5);
        Run(4.9);
        EXPECT_FALSE(AdsEvents::canShow);
        Run(0.2);
        EXPECT_EQ(AdsEvents::canShow, c.open);
        engine::Destroy(&a.object());
        engine.Frame(0.0f);
    }
}

TEST_F(AdsEventsTest, ClosingTheGateStartsTheNextCooldown) {
    engine::Prefs::SetString("PlayerData", "{\"level\":1}");
    Kobu::PlayerStats::PlayerStatistics::ResetForTests();
    Make(/*interTime=*/5);
    Run(3);
    // The level reaches 2 while the first wait runs: the gate opens when that wait ends.
    engine::Prefs::SetString("PlayerData", "{\"level\":2}");
    Kobu::PlayerStats::PlayerStatistics::ResetForTests();
    Run(2.1);
    EXPECT_TRUE(AdsEvents::canShow);
    AdsEvents::canShow = false;  // an interstitial was shown
    Run(4.8);
    EXPECT_FALSE(AdsEvents::canShow);
    Run(0.3);
    EXPECT_TRUE(AdsEvents::canShow);
}

TEST_F(AdsEventsTest, TheStopwatchGivesWholeSecondsModuloSixty) {
    auto& a = Make();
    struct Case {
        double seconds;
        int expected;
    };
    for (const Case c : {Case{75.4, 15}, Case{59.9, 59}, Case{0.5, 0}}) {
        SCOPED_TRACE(c.seconds);
        a.StartTimerRoutine();
        Run(c.seconds, 0.1f);
        a.EndTimer();
        EXPECT_EQ(AdsEvents::time, c.expected);
        EXPECT_EQ(a.stopwatchSeconds(), 0.0f);
    }
    // Starting it while it runs starts it again from zero.
    a.StartTimerRoutine();
    Run(30, 0.1f);
    a.StartTimerRoutine();
    Run(10, 0.1f);
    a.EndTimer();
    EXPECT_EQ(AdsEvents::time, 10);
}

TEST_F(AdsEventsTest, InstanceFindsTheLiveDriverAndNoneWithoutOne) {
    EXPECT_EQ(AdsEvents::Instance(), nullptr);
    auto& a = Make();
    EXPECT_EQ(AdsEvents::Instance(), &a);
    engine::Destroy(&a.object());
    engine.Frame(0.0f);
    EXPECT_EQ(AdsEvents::Instance(), nullptr);
}

}  // namespace
