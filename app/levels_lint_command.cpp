#include <cstdio>

#include "app/data_check.h"
#include "app/host.h"
#include "engine/assets/asset_database.h"
#include "game/core/game_config.h"
#include "game/core/level_lint.h"

namespace app {

int RunLevelsLint(const Options& o, const char* argv0) {
    RegisterAllTypes();
    const std::string dataDir = ResolveDataDir(o.dataDir, argv0);
    if (dataDir.empty()) {
        std::fprintf(stderr, "error: %s\n", NoDataDirMessage().c_str());
        return kExitDataError;
    }
    engine::AssetDatabase db(dataDir);
    const DataCheck check = CheckGameData(db);
    if (!check.refusals.empty()) {
        // The data was refused before any level could be checked; each line names one fault.
        for (const std::string& r : check.refusals) std::fprintf(stderr, "error: %s\n", r.c_str());
        std::printf("0 levels checked: %zu errors, 0 warnings\n", check.refusals.size());
        return kExitDataError;
    }
    int errors = 0, warnings = 0;
    for (const LintFinding& f : check.levelFindings) {
        std::printf("%s\n", f.Format().c_str());
        (f.severity == LintFinding::Severity::Error ? errors : warnings)++;
    }
    const GameConfig* config = check.config;
    const size_t levels = config->levelContainerAsset ? config->levelContainerAsset->levels.size() : 0;
    std::printf("%zu levels checked: %d errors, %d warnings\n", levels, errors, warnings);
    return errors ? kExitDataError : kExitOk;
}

}  // namespace app
