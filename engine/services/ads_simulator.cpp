#include "engine/services/ads_simulator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/device.h"

namespace engine {

namespace {
bool Online() { return Reachability::Status() != NetworkReachability::NotReachable; }
// The SDK tries again this long after a start that found no connection.
constexpr float kInitRetrySeconds = 2.0f;
}  // namespace

AdsSimulator::AdsSimulator(Engine& engine, AdsSettings settings, uint64_t seed)
    : engine_(engine), settings_(std::move(settings)), rng_(seed ^ 0x9e3779b97f4a7c15ull) {
    if (!ParseConsentDialogState(settings_.consentDialogState, consent_)) consent_ = ConsentDialogState::Unknown;
    engine_.AddService(this);
    if (!AdsService::Current()) AdsService::SetCurrent(this);
}

AdsSimulator::~AdsSimulator() {
    if (AdsService::Current() == this) AdsService::SetCurrent(nullptr);
    engine_.RemoveService(this);
}

float AdsSimulator::Uniform(float lo, float hi) {
    if (hi <= lo) return lo;
    return std::uniform_real_distribution<float>(lo, hi)(rng_);
}

bool AdsSimulator::Chance(float p) {
    if (p <= 0) return false;
    if (p >= 1) return true;
    return std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) < p;
}

void AdsSimulator::InitializeSdk() {
    if (initialized_ || initializing_) return;
    initializing_ = true;
    ops_.push_back({now_ + settings_.initSeconds, OpKind::Init, false, {}, false});
}

void AdsSimulator::SetTestDeviceAdvertisingIdentifiers(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
        if (std::find(testDevices_.begin(), testDevices_.end(), id) == testDevices_.end()) testDevices_.push_back(id);
}

void AdsSimulator::SetHasUserConsent(bool consent) {
    hasUserConsent_ = consent;
    userConsentSet_ = true;
}

void AdsSimulator::Load(bool rewarded, const std::string& unit) {
    ++loadRequests_;
    UnitState& u = Unit(rewarded, unit);
    if (u.loading || u.ready) return;  // one load at a time; a loaded advert stays loaded
    u.loading = true;
    const float fixed = rewarded ? settings_.rewardedLoadSeconds : settings_.interstitialLoadSeconds;
    const float latency = fixed >= 0 ? fixed : Uniform(settings_.loadSecondsMin, settings_.loadSecondsMax);
    ops_.push_back({now_ + latency, OpKind::Load, rewarded, unit, Chance(settings_.fillRate)});
}

bool AdsSimulator::Ready(bool rewarded, const std::string& unit) const {
    const auto& units = rewarded ? rewardedUnits_ : interUnits_;
    const auto it = units.find(unit);
    return it != units.end() && it->second.ready;
}

void AdsSimulator::Show(bool rewarded, const std::string& unit) {
    auto fail = [&](int code) {
        if (rewarded)
            OnRewardedAdDisplayFailed.Raise(unit, code);
        else
            OnInterstitialDisplayFailed.Raise(unit, code);
    };
    if (showing_) return fail(kAdErrorAlreadyShowing);
    UnitState& u = Unit(rewarded, unit);
    if (!u.ready) return fail(kAdErrorNotReady);
    u.ready = false;  // an advert is shown once
    if (Chance(settings_.displayFailRate)) return fail(kAdErrorDisplayFailed);

    showing_ = true;
    current_ = {rewarded, unit, rewarded ? settings_.rewardedSeconds : settings_.interstitialSeconds};
    shownAt_ = now_;
    presented_ = presenter_ && presenter_(current_);
    if (rewarded)
        OnRewardedAdDisplayed.Raise(unit);
    else
        OnInterstitialDisplayed.Raise(unit);
}

void AdsSimulator::FinishShow(float watchedSeconds) {
    if (!showing_) return;
    const Showing shown = current_;
    showing_ = false;
    presented_ = false;
    if (shown.rewarded) {
        if (watchedSeconds + 1e-4f >= shown.seconds)
            OnRewardedAdReceivedReward.Raise(shown.adUnitId, AdReward{settings_.rewardLabel, settings_.rewardAmount});
        OnRewardedAdHidden.Raise(shown.adUnitId);
    } else {
        OnInterstitialHidden.Raise(shown.adUnitId);
    }
}

void AdsSimulator::Answer(const Op& op) {
    if (op.kind == OpKind::Init) {
        if (!Online()) {  // starts once a connection is there
            ops_.push_back({now_ + kInitRetrySeconds, OpKind::Init, false, {}, false});
            return;
        }
        initializing_ = false;
        initialized_ = true;
        OnSdkInitialized.Raise(SdkConfiguration{consent_});
        return;
    }
    UnitState& u = Unit(op.rewarded, op.unit);
    u.loading = false;
    int code = 0;
    if (!initialized_)
        code = kAdErrorNotInitialized;
    else if (!Online())
        code = kAdErrorNoConnection;
    else if (!op.fills)
        code = kAdErrorNoFill;
    if (code == 0) {
        u.ready = true;
        if (op.rewarded)
            OnRewardedAdLoaded.Raise(op.unit);
        else
            OnInterstitialLoaded.Raise(op.unit);
    } else if (op.rewarded) {
        OnRewardedAdLoadFailed.Raise(op.unit, code);
    } else {
        OnInterstitialLoadFailed.Raise(op.unit, code);
    }
}

void AdsSimulator::OnTweens(float /*dt*/, float unscaledDt) {
    now_ += unscaledDt;
    // Answers in the order they fall due; answering may queue more (a retry), which wait for a
    // later frame even when already due, so one frame never loops on its own requests.
    std::vector<Op> due;
    auto split = std::stable_partition(ops_.begin(), ops_.end(), [&](const Op& o) { return o.due > now_ + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(ops_.end()));
    ops_.erase(split, ops_.end());
    std::stable_sort(due.begin(), due.end(), [](const Op& a, const Op& b) { return a.due < b.due; });
    for (const Op& op : due) Answer(op);

    if (showing_ && !presented_ && now_ - shownAt_ + 1e-9 >= current_.seconds)
        FinishShow(static_cast<float>(now_ - shownAt_));
}

}  // namespace engine
