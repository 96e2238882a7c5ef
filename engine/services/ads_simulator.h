#pragma once
// The shipped advertising backend: a local simulation of a mediation network. It starts after a
// delay, answers loads after a random latency with an advert or a "no fill", fails everything
// while the device is offline, and shows an advert as a full-screen card for a countdown. The
// settings file says how it behaves (ads_settings.h); its random choices come from a generator of
// its own, seeded by the host, so the game's own random numbers don't depend on adverts.
//
// Time is the engine's unscaled clock: adverts keep loading while the game is paused.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/services/ads_service.h"
#include "engine/services/ads_settings.h"

namespace engine {

// Error codes reported with failed loads and shows.
enum AdErrorCode {
    kAdErrorNoFill = 204,
    kAdErrorNoConnection = -1009,
    kAdErrorNotInitialized = -5601,
    kAdErrorNotReady = -24,
    kAdErrorAlreadyShowing = -23,
    kAdErrorDisplayFailed = -4205,
};

class AdsSimulator final : public AdsService, public EngineService {
public:
    AdsSimulator(Engine& engine, AdsSettings settings, uint64_t seed);
    ~AdsSimulator() override;
    AdsSimulator(const AdsSimulator&) = delete;
    AdsSimulator& operator=(const AdsSimulator&) = delete;

    // What goes on screen while an advert shows. The presenter puts up a card and returns true;
    // the card calls FinishShow when the player closes it. Without a presenter (or when it
    // returns false) the advert closes by itself once its countdown has run out.
    struct Showing {
        bool rewarded = false;
        std::string adUnitId;
        float seconds = 0;  // the countdown before it may be closed
    };
    using Presenter = std::function<bool(const Showing&)>;
    void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
    // The card was closed; `watchedSeconds` is how long it was on screen.
    void FinishShow(float watchedSeconds);
    const Showing* showing() const { return showing_ ? &current_ : nullptr; }

    // Overrides the settings' consent state (the command line may).
    void SetConsentDialogState(ConsentDialogState state) { consent_ = state; }

    void SetSdkKey(const std::string& key) override { sdkKey_ = key; }
    void InitializeSdk() override;
    bool IsInitialized() const override { return initialized_; }
    void SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids) override;
    void SetHasUserConsent(bool consent) override;
    bool HasUserConsent() const override { return hasUserConsent_; }
    // Whether SetHasUserConsent was ever called.
    bool userConsentSet() const { return userConsentSet_; }
    const std::vector<std::string>& testDevices() const { return testDevices_; }
    bool hasSdkKey() const { return !sdkKey_.empty(); }

    void LoadInterstitial(const std::string& adUnitId) override { Load(false, adUnitId); }
    void LoadRewardedAd(const std::string& adUnitId) override { Load(true, adUnitId); }
    bool IsInterstitialReady(const std::string& adUnitId) const override { return Ready(false, adUnitId); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override { return Ready(true, adUnitId); }
    void ShowInterstitial(const std::string& adUnitId) override { Show(false, adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId) override { Show(true, adUnitId); }
    bool IsShowing() const override { return showing_; }

    // Loads asked for so far (both kinds), for tests and the run summary.
    int loadRequests() const { return loadRequests_; }
    double now() const { return now_; }

    void OnTweens(float dt, float unscaledDt) override;

private:
    enum class OpKind { Init, Load };
    struct Op {
        double due = 0;
        OpKind kind = OpKind::Init;
        bool rewarded = false;
        std::string unit;
        bool fills = false;
    };
    struct UnitState {
        bool loading = false;
        bool ready = false;
    };

    void Load(bool rewarded, const std::string& unit);
    bool Ready(bool rewarded, const std::string& unit) const;
    void Show(bool rewarded, const std::string& unit);
    void Answer(const Op& op);
    float Uniform(float lo, float hi);
    bool Chance(float p);
    UnitState& Unit(bool rewarded, const std::string& unit) { return (rewarded ? rewardedUnits_ : interUnits_)[unit]; }

    Engine& engine_;
    AdsSettings settings_;
    ConsentDialogState consent_ = ConsentDialogState::Unknown;
    std::mt19937_64 rng_;
    Presenter presenter_;

    double now_ = 0;
    std::vector<Op> ops_;
    std::map<std::string, UnitState> interUnits_;
    std::map<std::string, UnitState> rewardedUnits_;
    std::string sdkKey_;
    std::vector<std::string> testDevices_;
    bool initializing_ = false;
    bool initialized_ = false;
    bool hasUserConsent_ = false;
    bool userConsentSet_ = false;
    bool showing_ = false;
    bool presented_ = false;  // a card is up and will call FinishShow
    Showing current_;
    double shownAt_ = 0;
    int loadRequests_ = 0;
};

}  // namespace engine
