#include "game/core/loading_screen_logic.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/services/ads_service.h"
#include "framework/analytics/ads_events.h"

namespace {

bool Online() { return engine::Reachability::Status() != engine::NetworkReachability::NotReachable; }

bool RewardedReady() {
    engine::AdsService* ads = engine::AdsService::Current();
    return ads && ads->IsRewardedAdReady(Kobu::Analytics::AdsEvents::rewardedAdUnitId);
}

bool InterstitialReady() {
    engine::AdsService* ads = engine::AdsService::Current();
    return ads && ads->IsInterstitialReady(Kobu::Analytics::AdsEvents::interstitialAdUnitId);
}

}  // namespace

void LoadingScreenLogic::OnStart() {
    if (!_fillImage) engine::Log::Error("LoadingScreenLogic " + object().Path() + ": no _fillImage; the bar stays hidden");
    Set(0);
    StartRoutine(ProgressBar());
}

float LoadingScreenLogic::Fill() const { return _fillImage ? _fillImage->fillAmount : 0.0f; }

void LoadingScreenLogic::Set(float amount) {
    if (_fillImage) _fillImage->SetFillAmount(amount);
}

void LoadingScreenLogic::Creep(float cap) {
    if (Fill() < cap) Set(Fill() + 0.001f);
}

engine::Routine LoadingScreenLogic::ProgressBar() {
    // Without an advertising service there is nothing to wait for.
    const bool ads = engine::AdsService::Current() != nullptr;
    // The player's wait is counted on real time: it goes on while the consent dialog holds the
    // game's clock, so that a player who answered it is not kept waiting once more.
    auto waitedTooLong = [this](double since) {
        if (engine::Time::unscaledTime() - since < maxAdWaitSeconds) return false;
        engine::Log::Warning("loading screen: no advert after " + std::to_string(static_cast<int>(std::lround(maxAdWaitSeconds))) +
                             " s; going on without it");
        return true;
    };

    double since = engine::Time::unscaledTime();
    while (ads && Online() && !RewardedReady() && !InterstitialReady() && !waitedTooLong(since)) {
        Creep(0.55f);
        co_await engine::WaitFrame();
    }
    Set(0.55f);

    since = engine::Time::unscaledTime();
    while (ads && Online() && !(RewardedReady() && InterstitialReady()) && !waitedTooLong(since)) {
        Creep(0.85f);
        co_await engine::WaitFrame();
    }
    Set(0.85f);

    // The scene waits to replace this one until the full bar has been drawn once: replaced in
    // the frame the load completes, the player would never see it full.
    std::shared_ptr<engine::SceneLoadOperation> load = engine::Engine::Current().LoadSceneAsync(1);
    if (load) load->allowSceneActivation = false;
    while (load && !load->isDone && load->progress < engine::SceneLoadOperation::kReadyToActivate) {
        Creep(0.95f);
        co_await engine::WaitFrame();
    }
    Set(1.0f);
    if (!load) co_return;
    co_await engine::WaitFrame();
    load->allowSceneActivation = true;
}
