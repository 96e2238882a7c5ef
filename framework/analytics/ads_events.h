#pragma once
// Drives the advertising service: starts it with the build's key, asks for consent until the
// user has closed the dialog once, keeps one interstitial and one rewarded advert loaded (failed
// loads are retried after 2, 4, 8 … 64 seconds), keeps the interstitial cooldown gate `canShow`,
// offers a stopwatch, and relays the closing of adverts and their rewards as class-wide events.
//
// It never shows an advert itself. Its object survives scene loads: it is made by the loading
// scene and keeps the adverts loaded while levels are played.
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/services/ads_service.h"
#include "engine/services/ads_settings.h"

namespace Kobu::Analytics {

class AdsEvents final : public engine::Component {
public:
    static constexpr const char* _accepted = "accepted";

    // Class-wide state, alive for the whole process.
    static engine::Event<> InterstialDismissed;
    static std::string interstitialAdUnitId;
    static bool canShow;
    static std::string rewardedAdUnitId;
    static engine::Event<> GetReward;
    static engine::Event<> RewardDismissed;
    static int time;

    // The cached component, or the first active one found in the scenes.
    static AdsEvents* Instance();

    void LoadInterstitial();
    void LoadRewardedAd();
    void StartTimerRoutine();
    void EndTimer();
    void TermsOfServiceDialogClosed();

    // The player's consent, as the store keeps it ("accepted" not 0).
    static bool ConsentGiven();
    // Gives or withdraws consent: stores "accepted" (1, or 0 so that the dialog asks again at
    // the next start) and tells the advertising service at once.
    static void SetConsent(bool given);

    int InterTime = 60;  // seconds of interstitial cooldown
    engine::AssetRef<engine::AdsSettings> settings;

    int retryAttemptCount() const { return retryAttempt; }
    int retryAttemptRCount() const { return retryAttemptR; }
    float stopwatchSeconds() const { return timer; }

    // Back to the values of a new process, for tests.
    static void ResetClassStateForTests();

    static void Reflect(engine::TypeBuilder<AdsEvents>& t);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnQuit() override;
    void OnDestroy() override;

private:
    void OnAdsSdkInitialized(const engine::SdkConfiguration& config);
    void ShowTermsOfServiceDialog(const engine::SdkConfiguration& config);
    void InitializeInterstitialAds();
    void InitializeRewardedAds();

    void OnInterstitialLoadedEvent(const std::string& unit);
    void OnInterstitialFailedEvent(const std::string& unit, int code);
    void InterstitialFailedToDisplayEvent(const std::string& unit, int code);
    void OnInterstitialDismissedEvent(const std::string& unit);
    void OnRewardedAdLoadedEvent(const std::string& unit);
    void OnRewardedAdFailedEvent(const std::string& unit, int code);
    void OnRewardedAdFailedToDisplayEvent(const std::string& unit, int code);
    void OnRewardedAdDisplayedEvent(const std::string& unit);
    void OnRewardedAdClickedEvent(const std::string& unit);
    void OnRewardedAdDismissedEvent(const std::string& unit);
    void OnRewardedAdReceivedRewardEvent(const std::string& unit, const engine::AdReward& reward);

    engine::Routine LoadRW();
    engine::Routine AddCoolDown();
    engine::Routine StartTimer(int generation);

    engine::AdsService* service() const;

    int retryAttempt = 0;
    int retryAttemptR = 0;
    float timer = 0;
    // The running stopwatch routine: a routine stops when its generation is no longer current.
    int routineTimer = 0;
    int timerGeneration_ = 0;

    static engine::Handle<AdsEvents> instance;
};

}  // namespace Kobu::Analytics
