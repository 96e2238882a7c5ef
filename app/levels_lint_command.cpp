#include <algorithm>
#include <cstdio>

#include "app/host.h"
#include "engine/assets/asset_database.h"
#include "game/core/_game_manager.h"
#include "game/core/bootstrap_check.h"
#include "game/core/game_config.h"
#include "game/core/level_lint.h"

namespace app {

const GameConfig* FindGameConfig(engine::AssetDatabase& db, std::string& error) {
    const auto scenes = db.LoadBuildList();
    for (const auto& s : scenes) {
        const engine::Template* proto = db.LoadScenePrototype(s.path, error);
        if (!proto) return nullptr;
        // A broken bootstrap is a data error of its scene file, as at the game's start.
        if (const auto broken = CheckBootstrap(*proto, s.path); !broken.empty()) {
            error.clear();
            for (const std::string& b : broken) error += (error.empty() ? "" : "\nerror: ") + b;
            return nullptr;
        }
        std::vector<_GameManager*> found;
        proto->root->GetComponentsInChildren(found, true);
        for (const _GameManager* gm : found)
            if (gm->gameConfig) return gm->gameConfig.get();
    }
    error = "no scene of the build has a _GameManager with a gameConfig";
    return nullptr;
}

int RunLevelsLint(const Options& o, const char* argv0) {
    RegisterAllTypes();
    const std::string dataDir = ResolveDataDir(o.dataDir, argv0);
    if (dataDir.empty()) {
        std::fprintf(stderr, "error: %s\n", NoDataDirMessage().c_str());
        return kExitDataError;
    }
    engine::AssetDatabase db(dataDir);
    std::string error;
    const GameConfig* config = nullptr;
    try {
        config = FindGameConfig(db, error);
    } catch (const engine::DataError& e) {
        error = e.what();
    }
    if (!config) {
        // The data was refused before any level could be checked; each line names one fault.
        std::fprintf(stderr, "error: %s\n", error.c_str());
        const int faults = 1 + static_cast<int>(std::count(error.begin(), error.end(), '\n'));
        std::printf("0 levels checked: %d errors, 0 warnings\n", faults);
        return kExitDataError;
    }
    int errors = 0, warnings = 0;
    for (const LintFinding& f : LintLevels(*config)) {
        std::printf("%s\n", f.Format().c_str());
        (f.severity == LintFinding::Severity::Error ? errors : warnings)++;
    }
    const size_t levels = config->levelContainerAsset ? config->levelContainerAsset->levels.size() : 0;
    std::printf("%zu levels checked: %d errors, %d warnings\n", levels, errors, warnings);
    return errors ? kExitDataError : kExitOk;
}

}  // namespace app
