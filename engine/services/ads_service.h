#pragma once
// The advertising mediation service, behind a narrow interface: the game asks it to start,
// load, check and show adverts, and hears back through its notifications, which always arrive
// on the main thread between frames. The shipped backend is a local simulation
// (ads_simulator.h); a store build would put a network's SDK behind the same interface.
//
// Ad unit ids and the SDK key are settings, never written to the log.
#include <string>
#include <vector>

#include "engine/core/event.h"

namespace engine {

// What the SDK says about the consent dialog for this user once it has started.
enum class ConsentDialogState { Unknown, Applies, DoesNotApply };
const char* ConsentDialogStateName(ConsentDialogState state);  // "unknown", "applies", "does-not-apply"
// False for a name that is none of those.
bool ParseConsentDialogState(const std::string& name, ConsentDialogState& out);

struct SdkConfiguration {
    ConsentDialogState consentDialogState = ConsentDialogState::Unknown;
};

struct AdReward {
    std::string label;
    int amount = 0;
};

class AdsService {
public:
    virtual ~AdsService() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    // Starts the SDK; OnSdkInitialized follows once it is up.
    virtual void InitializeSdk() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids) = 0;
    virtual void SetHasUserConsent(bool consent) = 0;
    virtual bool HasUserConsent() const = 0;

    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    // Shows the loaded advert full screen; a failure to show is reported by notification.
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    // An advert is on screen.
    virtual bool IsShowing() const = 0;

    // Notifications, raised on the main thread.
    Event<const SdkConfiguration&> OnSdkInitialized;

    Event<const std::string&> OnInterstitialLoaded;
    Event<const std::string&, int> OnInterstitialLoadFailed;     // ad unit, error code
    Event<const std::string&, int> OnInterstitialDisplayFailed;  // ad unit, error code
    Event<const std::string&> OnInterstitialDisplayed;
    Event<const std::string&> OnInterstitialHidden;

    Event<const std::string&> OnRewardedAdLoaded;
    Event<const std::string&, int> OnRewardedAdLoadFailed;
    Event<const std::string&, int> OnRewardedAdDisplayFailed;
    Event<const std::string&> OnRewardedAdDisplayed;
    Event<const std::string&> OnRewardedAdClicked;
    Event<const std::string&> OnRewardedAdHidden;
    Event<const std::string&, const AdReward&> OnRewardedAdReceivedReward;

    // The installed service, or null when the game runs without adverts.
    static AdsService* Current();
    static void SetCurrent(AdsService* service);
};

}  // namespace engine
