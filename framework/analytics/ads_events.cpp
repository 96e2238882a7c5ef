#include "framework/analytics/ads_events.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/platform/prefs.h"
#include "engine/services/consent_dialog.h"
#include "framework/playerstats/player_statistics.h"

namespace Kobu::Analytics {

namespace {
// Every class-wide event starts with one handler that does nothing.
void AddEmptyHandler(engine::Event<>& e) { e.Add([] {}); }
}  // namespace

engine::Event<> AdsEvents::InterstialDismissed;
std::string AdsEvents::interstitialAdUnitId;
bool AdsEvents::canShow = false;
std::string AdsEvents::rewardedAdUnitId;
engine::Event<> AdsEvents::GetReward;
engine::Event<> AdsEvents::RewardDismissed;
int AdsEvents::time = 0;
engine::Handle<AdsEvents> AdsEvents::instance;

namespace {
struct EmptyHandlers {
    EmptyHandlers() {
        AddEmptyHandler(AdsEvents::InterstialDismissed);
        AddEmptyHandler(AdsEvents::GetReward);
        AddEmptyHandler(AdsEvents::RewardDismissed);
    }
};
const EmptyHandlers g_emptyHandlers;
}  // namespace

void AdsEvents::ResetClassStateForTests() {
    InterstialDismissed.Clear();
    GetReward.Clear();
    RewardDismissed.Clear();
    AddEmptyHandler(InterstialDismissed);
    AddEmptyHandler(GetReward);
    AddEmptyHandler(RewardDismissed);
    interstitialAdUnitId.clear();
    rewardedAdUnitId.clear();
    canShow = false;
    time = 0;
    instance.Reset();
}

void AdsEvents::Reflect(engine::TypeBuilder<AdsEvents>& t) {
    t.Field("InterTime", &AdsEvents::InterTime)
        .Field("settings", &AdsEvents::settings)
        .Method("LoadInterstitial", &AdsEvents::LoadInterstitial)
        .Method("LoadRewardedAd", &AdsEvents::LoadRewardedAd)
        .Method("StartTimerRoutine", &AdsEvents::StartTimerRoutine)
        .Method("EndTimer", &AdsEvents::EndTimer);
}

AdsEvents* AdsEvents::Instance() {
    if (AdsEvents* cached = instance.get(); cached && !cached->isDestroyPending()) return cached;
    instance.Reset();
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (!e) return nullptr;
    std::vector<AdsEvents*> found;
    for (engine::Scene* scene : {&e->activeScene(), &e->persistentScene()}) {
        for (const auto& root : scene->roots()) {
            found.clear();
            root->GetComponentsInChildren(found);
            for (AdsEvents* a : found) {
                if (a->isActiveAndEnabled() && !a->isDestroyPending()) {
                    instance.Reset(a);
                    return a;
                }
            }
        }
    }
    return nullptr;
}

engine::AdsService* AdsEvents::service() const { return engine::AdsService::Current(); }

void AdsEvents::OnCreate() {
    // The unit ids are the build's settings; the first driver to come to life sets them.
    if (settings) {
        if (interstitialAdUnitId.empty()) interstitialAdUnitId = settings->interstitialAdUnitId;
        if (rewardedAdUnitId.empty()) rewardedAdUnitId = settings->rewardedAdUnitId;
    }
    // Keeps the adverts loaded across the scene loads that follow the loading screen.
    engine::DontDestroyOnLoad(&object());
}

void AdsEvents::OnStart() {
    engine::AdsService* s = service();
    if (!s) {
        engine::Log::Warning("AdsEvents: no advertising service; adverts are off");
        return;
    }
    s->OnSdkInitialized.Add(this, &AdsEvents::OnAdsSdkInitialized);
    s->OnSdkInitialized.Add(this, &AdsEvents::ShowTermsOfServiceDialog);
    s->SetSdkKey(settings ? settings->sdkKey : std::string());
    s->InitializeSdk();
    StartRoutine(AddCoolDown());
}

void AdsEvents::OnDestroy() {
    if (engine::AdsService* s = service()) {
        for (auto* e : {&s->OnInterstitialLoaded, &s->OnInterstitialHidden, &s->OnRewardedAdLoaded,
                        &s->OnRewardedAdDisplayed, &s->OnRewardedAdClicked, &s->OnRewardedAdHidden})
            e->RemoveAll(this);
        for (auto* e : {&s->OnInterstitialLoadFailed, &s->OnInterstitialDisplayFailed, &s->OnRewardedAdLoadFailed,
                        &s->OnRewardedAdDisplayFailed})
            e->RemoveAll(this);
        s->OnRewardedAdReceivedReward.RemoveAll(this);
        s->OnSdkInitialized.RemoveAll(this);
    }
    if (instance.get() == this) instance.Reset();
}

void AdsEvents::OnAdsSdkInitialized(const engine::SdkConfiguration&) {
    engine::AdsService* s = service();
    if (settings) {
        // One identifier per call, in order, as the network's own integration does.
        for (const std::string& id : settings->testDeviceAdvertisingIds) s->SetTestDeviceAdvertisingIdentifiers({id});
    }
    InitializeInterstitialAds();
    InitializeRewardedAds();
    StartRoutine(LoadRW());
}

void AdsEvents::ShowTermsOfServiceDialog(const engine::SdkConfiguration& config) {
    if (config.consentDialogState == engine::ConsentDialogState::DoesNotApply) return;
    if (ConsentGiven()) return;
    auto dialog = engine::ConsentDialog::CreateTermsOfServiceDialog();
    dialog->SetTermsOfServiceUrl(settings ? settings->termsOfServiceUrl : std::string())
        .SetPrivacyPolicyUrl(settings ? settings->privacyPolicyUrl : std::string());
    engine::Handle<AdsEvents> self(this);
    dialog->Show([self] {
        if (AdsEvents* a = self.get()) a->TermsOfServiceDialogClosed();
    });
}

void AdsEvents::TermsOfServiceDialogClosed() { SetConsent(true); }

bool AdsEvents::ConsentGiven() { return engine::Prefs::GetInt(_accepted, 0) != 0; }

void AdsEvents::SetConsent(bool given) {
    engine::Prefs::SetInt(_accepted, given ? 1 : 0);
    if (engine::AdsService* s = engine::AdsService::Current()) s->SetHasUserConsent(given);
}

void AdsEvents::OnQuit() {
    if (!ConsentGiven()) {
        if (engine::AdsService* s = service()) s->SetHasUserConsent(false);
    }
}

void AdsEvents::InitializeInterstitialAds() {
    engine::AdsService* s = service();
    s->OnInterstitialLoaded.Add(this, &AdsEvents::OnInterstitialLoadedEvent);
    s->OnInterstitialLoadFailed.Add(this, &AdsEvents::OnInterstitialFailedEvent);
    s->OnInterstitialDisplayFailed.Add(this, &AdsEvents::InterstitialFailedToDisplayEvent);
    s->OnInterstitialHidden.Add(this, &AdsEvents::OnInterstitialDismissedEvent);
    LoadInterstitial();
}

void AdsEvents::InitializeRewardedAds() {
    engine::AdsService* s = service();
    s->OnRewardedAdLoaded.Add(this, &AdsEvents::OnRewardedAdLoadedEvent);
    s->OnRewardedAdLoadFailed.Add(this, &AdsEvents::OnRewardedAdFailedEvent);
    s->OnRewardedAdDisplayFailed.Add(this, &AdsEvents::OnRewardedAdFailedToDisplayEvent);
    s->OnRewardedAdDisplayed.Add(this, &AdsEvents::OnRewardedAdDisplayedEvent);
    s->OnRewardedAdClicked.Add(this, &AdsEvents::OnRewardedAdClickedEvent);
    s->OnRewardedAdHidden.Add(this, &AdsEvents::OnRewardedAdDismissedEvent);
    s->OnRewardedAdReceivedReward.Add(this, &AdsEvents::OnRewardedAdReceivedRewardEvent);
    LoadRewardedAd();
}

void AdsEvents::LoadInterstitial() {
    if (engine::AdsService* s = service()) s->LoadInterstitial(interstitialAdUnitId);
}

void AdsEvents::LoadRewardedAd() {
    if (engine::AdsService* s = service()) s->LoadRewardedAd(rewardedAdUnitId);
}

namespace {
float RetryDelay(int attempt) { return std::pow(2.0f, static_cast<float>(std::min(6, attempt))); }
}  // namespace

void AdsEvents::OnInterstitialLoadedEvent(const std::string&) { retryAttempt = 0; }

void AdsEvents::OnInterstitialFailedEvent(const std::string&, int) {
    ++retryAttempt;
    Invoke("LoadInterstitial", RetryDelay(retryAttempt));
}

void AdsEvents::InterstitialFailedToDisplayEvent(const std::string&, int) { LoadInterstitial(); }

void AdsEvents::OnInterstitialDismissedEvent(const std::string&) {
    InterstialDismissed.Raise();
    LoadInterstitial();
}

void AdsEvents::OnRewardedAdLoadedEvent(const std::string&) { retryAttemptR = 0; }

void AdsEvents::OnRewardedAdFailedEvent(const std::string&, int) {
    ++retryAttemptR;
    Invoke("LoadRewardedAd", RetryDelay(retryAttemptR));
}

void AdsEvents::OnRewardedAdFailedToDisplayEvent(const std::string&, int) { LoadRewardedAd(); }
void AdsEvents::OnRewardedAdDisplayedEvent(const std::string&) {}
void AdsEvents::OnRewardedAdClickedEvent(const std::string&) {}

void AdsEvents::OnRewardedAdDismissedEvent(const std::string&) {
    RewardDismissed.Raise();
    LoadRewardedAd();
}

void AdsEvents::OnRewardedAdReceivedRewardEvent(const std::string&, const engine::AdReward&) { GetReward.Raise(); }

engine::Routine AdsEvents::LoadRW() {
    for (;;) {
        engine::AdsService* s = service();
        if (s && !s->IsRewardedAdReady(rewardedAdUnitId)) LoadRewardedAd();
        co_await engine::WaitSeconds(10.0f);
    }
}

engine::Routine AdsEvents::AddCoolDown() {
    for (;;) {
        co_await engine::WaitUntil([] { return !canShow; });
        co_await engine::WaitSeconds(static_cast<float>(InterTime));
        canShow = Kobu::PlayerStats::PlayerStatistics::Level() > 1;
    }
}

void AdsEvents::StartTimerRoutine() {
    if (routineTimer != 0) routineTimer = 0;  // the running stopwatch stops at its next step
    routineTimer = ++timerGeneration_;
    StartRoutine(StartTimer(routineTimer));
}

engine::Routine AdsEvents::StartTimer(int generation) {
    timer = 0;
    for (;;) {
        if (routineTimer != generation) co_return;
        timer += engine::Engine::Current().time().deltaTime;
        co_await engine::WaitFrame();
    }
}

void AdsEvents::EndTimer() {
    routineTimer = 0;
    time = static_cast<int>(std::trunc(std::fmod(timer, 60.0f)));
    timer = 0;
}

}  // namespace Kobu::Analytics
