#include "game/core/interstitial_between_levels.h"

#include "engine/core/log.h"
#include "engine/services/ads_service.h"
#include "framework/analytics/ads_events.h"

bool InterstitialBetweenLevels::enabled = true;
int InterstitialBetweenLevels::starts = 0;

void InterstitialBetweenLevels::OnStart() {
    using Kobu::Analytics::AdsEvents;
    if (++starts < 2 || !enabled || !AdsEvents::canShow) return;
    engine::AdsService* ads = engine::AdsService::Current();
    if (!ads || !ads->IsInterstitialReady(AdsEvents::interstitialAdUnitId)) return;
    AdsEvents::canShow = false;
    engine::Log::Info("interstitial shown between levels");
    ads->ShowInterstitial(AdsEvents::interstitialAdUnitId);
}
