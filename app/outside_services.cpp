#include "app/outside_services.h"

#include <chrono>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/platform/device.h"
#include "engine/platform/prefs.h"
#include "engine/platform/url_opener.h"
#include "engine/platform/wall_clock.h"
#include "game/core/interstitial_between_levels.h"

namespace app {

OutsideServices::~OutsideServices() {
    if (engine::AnalyticsService::Current() == analytics_.get()) engine::AnalyticsService::SetCurrent(nullptr);
    ads_.reset();
    analytics_.reset();
    engine::WallClock::UseSystem();
    engine::UrlOpener::SetHandler(nullptr);
}

bool OutsideServices::Start(const Options& o, engine::Engine& engine, engine::AssetDatabase& assets,
                            std::string& error) {
    const bool headless = o.mode == Mode::Headless;
    if (headless) {
        engine::Reachability::SetFixed(o.online ? engine::NetworkReachability::ViaLocalArea
                                                : engine::NetworkReachability::NotReachable);
        const auto start = std::chrono::system_clock::now();
        engine::WallClock::UseSimulated(start, [&engine] { return engine.time().unscaledTime; });
        engine::UrlOpener::SetHandler([](const std::string& url) {
            engine::Log::Info("link opened: " + url);
            return true;
        });
    } else if (o.offline) {
        engine::Reachability::SetFixed(engine::NetworkReachability::NotReachable);
    } else {
        engine::Reachability::UseSystem();
    }

    analytics_ = engine::AnalyticsStore::Open(o.saveDir.empty() ? engine::DefaultSaveDir() : o.saveDir);
    engine::AnalyticsService::SetCurrent(analytics_.get());

    engine::AdsSettings settings;
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::path(assets.dataDir()) / kSettingsPath, ec)) {
        try {
            settings = *assets.Load<engine::AdsSettings>(kSettingsPath);
        } catch (const engine::DataError& e) {
            error = e.what();
            return false;
        }
    }
    InterstitialBetweenLevels::enabled = settings.interstitialBetweenLevels && !o.noAds;
    ads_ = std::make_unique<engine::AdsSimulator>(engine, settings, o.seed);
    if (!o.consent.empty()) {
        engine::ConsentDialogState state;
        if (engine::ParseConsentDialogState(o.consent, state)) ads_->SetConsentDialogState(state);
    }
    return true;
}

}  // namespace app
