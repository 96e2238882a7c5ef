#pragma once
// The advertising settings of a build: the SDK key, the two ad units, the test devices and the
// links the consent dialog shows, plus how the local simulation behaves. One data file holds
// them (config/ads_settings.json); nothing here is ever written to the log.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace engine {

class AdsSettings final : public Asset {
public:
    std::string sdkKey;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::vector<std::string> testDeviceAdvertisingIds;
    std::string termsOfServiceUrl;
    std::string privacyPolicyUrl;

    // Shown when the gameplay scene is loaded again from a result panel, gate permitting.
    bool interstitialBetweenLevels = true;

    // The simulated network.
    std::string consentDialogState = "applies";  // "applies", "does-not-apply" or "unknown"
    float initSeconds = 0.5f;                     // from InitializeSdk to OnSdkInitialized
    float loadSecondsMin = 0.4f;                  // a load answers after a time between these
    float loadSecondsMax = 1.5f;
    // A fixed answer time for one kind of advert; negative: the range above.
    float interstitialLoadSeconds = -1.0f;
    float rewardedLoadSeconds = -1.0f;
    float fillRate = 0.9f;         // chance that a load finds an advert (0: never fills)
    float displayFailRate = 0.0f;  // chance that showing a loaded advert fails
    float interstitialSeconds = 5.0f;  // the countdown before an interstitial can be closed
    float rewardedSeconds = 10.0f;     // watching this long earns the reward
    std::string rewardLabel = "coins";
    int rewardAmount = 10;

    AssetProblem CheckFields() const override;

    static void Reflect(TypeBuilder<AdsSettings>& t);
};

}  // namespace engine
