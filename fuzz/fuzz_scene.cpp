// Fuzz target: one scene file built by the scene builder (objects, children, components and
// their fields, links to the shipped data), and a build list naming it.
#include "engine/assets/asset_database.h"
#include "fuzz_support.h"
#include "game/core/register_game_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        RegisterGameTypes();
        return true;
    }();
    (void)registered;
    const std::string link = fuzz_support::WriteInput("scene.json", data, size);
    {
        engine::AssetDatabase db(fuzz_support::DataDir());
        std::string error;
        db.LoadScenePrototype(link, error);
    }
    {
        // The same bytes as a build list.
        engine::AssetDatabase db(fuzz_support::DataDir());
        try {
            db.LoadBuildList(link);
        } catch (const engine::DataError&) {
        }
    }
    return 0;
}
