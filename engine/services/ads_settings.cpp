#include "engine/services/ads_settings.h"

#include <cmath>

#include "engine/services/ads_service.h"
#include "engine/core/data_file.h"

namespace engine {

AssetProblem AdsSettings::CheckFields() const {
    ConsentDialogState state;
    if (!ParseConsentDialogState(consentDialogState, state))
        return {"consentDialogState", "expected \"applies\", \"does-not-apply\" or \"unknown\", found " +
                                          QuoteName(consentDialogState)};
    auto bad = [](float v) { return !std::isfinite(v) || v < 0; };
    if (bad(initSeconds)) return {"initSeconds", "must be a number of seconds, 0 or more"};
    if (bad(loadSecondsMin)) return {"loadSecondsMin", "must be a number of seconds, 0 or more"};
    if (bad(loadSecondsMax) || loadSecondsMax < loadSecondsMin)
        return {"loadSecondsMax", "must be a number of seconds, at least loadSecondsMin"};
    if (!std::isfinite(interstitialLoadSeconds)) return {"interstitialLoadSeconds", "must be a number of seconds"};
    if (!std::isfinite(rewardedLoadSeconds)) return {"rewardedLoadSeconds", "must be a number of seconds"};
    if (!std::isfinite(fillRate) || fillRate < 0 || fillRate > 1) return {"fillRate", "must be between 0 and 1"};
    if (!std::isfinite(displayFailRate) || displayFailRate < 0 || displayFailRate > 1)
        return {"displayFailRate", "must be between 0 and 1"};
    if (bad(interstitialSeconds)) return {"interstitialSeconds", "must be a number of seconds, 0 or more"};
    if (bad(rewardedSeconds)) return {"rewardedSeconds", "must be a number of seconds, 0 or more"};
    for (const std::string* url : {&termsOfServiceUrl, &privacyPolicyUrl}) {
        if (!url->empty() && url->rfind("https://", 0) != 0 && url->rfind("http://", 0) != 0)
            return {url == &termsOfServiceUrl ? "termsOfServiceUrl" : "privacyPolicyUrl",
                    "must be a web address (http:// or https://)"};
    }
    return {};
}

void AdsSettings::Reflect(TypeBuilder<AdsSettings>& t) {
    t.Header("Network:")
        .Field("sdkKey", &AdsSettings::sdkKey)
        .Field("interstitialAdUnitId", &AdsSettings::interstitialAdUnitId)
        .Field("rewardedAdUnitId", &AdsSettings::rewardedAdUnitId)
        .Field("testDeviceAdvertisingIds", &AdsSettings::testDeviceAdvertisingIds)
        .Field("termsOfServiceUrl", &AdsSettings::termsOfServiceUrl)
        .Field("privacyPolicyUrl", &AdsSettings::privacyPolicyUrl)
        .Header("Game:")
        .Field("interstitialBetweenLevels", &AdsSettings::interstitialBetweenLevels)
        .Header("Simulation:")
        .Field("consentDialogState", &AdsSettings::consentDialogState)
        .Field("initSeconds", &AdsSettings::initSeconds)
        .Field("loadSecondsMin", &AdsSettings::loadSecondsMin)
        .Field("loadSecondsMax", &AdsSettings::loadSecondsMax)
        .Field("interstitialLoadSeconds", &AdsSettings::interstitialLoadSeconds)
        .Field("rewardedLoadSeconds", &AdsSettings::rewardedLoadSeconds)
        .Field("fillRate", &AdsSettings::fillRate)
        .Field("displayFailRate", &AdsSettings::displayFailRate)
        .Field("interstitialSeconds", &AdsSettings::interstitialSeconds)
        .Field("rewardedSeconds", &AdsSettings::rewardedSeconds)
        .Field("rewardLabel", &AdsSettings::rewardLabel)
        .Field("rewardAmount", &AdsSettings::rewardAmount)
        .Menu("Data/AdsSettings", "ads_settings");
}

}  // namespace engine
