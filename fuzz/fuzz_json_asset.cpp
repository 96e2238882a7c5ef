// Fuzz target: one JSON file read by the asset loader as any kind of asset (a data asset, a
// template) with every game type registered. A data error is the expected answer to bad input;
// any other exception, a crash or a sanitizer report is a finding.
#include "engine/assets/asset_database.h"
#include "fuzz_support.h"
#include "game/core/register_game_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
    const std::string link = fuzz_support::WriteInput("input.json", data, size);
    {
        engine::AssetDatabase db(fuzz_support::DataDir());
        try {
            db.Load<engine::Asset>(link);
        } catch (const engine::DataError&) {
        }
    }
    {
        engine::AssetDatabase db(fuzz_support::DataDir());
        try {
            db.LoadTemplate(link);
        } catch (const engine::DataError&) {
        }
    }
    return 0;
}
