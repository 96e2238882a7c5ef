#include "engine/platform/sdl_library.h"

#include "engine/core/runtime_library.h"

namespace engine {

const SdlLibrary* LoadSdl(std::string& error) {
    static const LoadedTable<SdlLibrary> loaded =
        LoadTable<SdlLibrary>("libSDL2-2.0.so.0", "SDL", [](RuntimeLibrary& library, SdlLibrary& table) {
#define CUTBOARD_RESOLVE(name) library.Find("SDL_" #name, table.name);
            CUTBOARD_SDL_FUNCTIONS(CUTBOARD_RESOLVE)
#undef CUTBOARD_RESOLVE
        });
    return loaded.Get(error);
}

}  // namespace engine
