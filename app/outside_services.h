#pragma once
// The services the game talks to outside itself: the advertising network (the shipped local
// simulation), the analytics sink in the save directory, the network reachability and the clock
// the game reads dates from. Headless runs never depend on this machine: they are offline unless
// told otherwise, open no browser and read a clock tied to the simulated time.
#include <memory>
#include <string>

#include "app/options.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/services/ads_simulator.h"
#include "engine/services/analytics_store.h"

namespace app {

class OutsideServices {
public:
    OutsideServices() = default;
    ~OutsideServices();
    OutsideServices(const OutsideServices&) = delete;
    OutsideServices& operator=(const OutsideServices&) = delete;

    // False, with `error` set ("file: where: what"), when the advertising settings are broken.
    bool Start(const Options& options, engine::Engine& engine, engine::AssetDatabase& assets, std::string& error);

    engine::AdsSimulator* ads() { return ads_.get(); }
    engine::AnalyticsStore* analytics() { return analytics_.get(); }

    // Where the build's advertising settings and the windows of the services live.
    static constexpr const char* kSettingsPath = "config/ads_settings.json";
    static constexpr const char* kConsentDialogPath = "templates/consent_dialog.json";
    static constexpr const char* kAdCardPath = "templates/ad_card.json";

private:
    const engine::Template* consentDialog_ = nullptr;
    const engine::Template* adCard_ = nullptr;
    std::unique_ptr<engine::AnalyticsStore> analytics_;
    std::unique_ptr<engine::AdsSimulator> ads_;
};

}  // namespace app
