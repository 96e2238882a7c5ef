#include "engine/platform/sdl_library.h"

#include "engine/core/runtime_library.h"

namespace engine {

namespace {
constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary table;
    std::string error;  // empty once every function is found
};

Loaded LoadOnce() {
    Loaded l;
    RuntimeLibrary library(kSdlSoname, "SDL");
#define CUTBOARD_RESOLVE(name) library.Find("SDL_" #name, l.table.name);
    CUTBOARD_SDL_FUNCTIONS(CUTBOARD_RESOLVE)
#undef CUTBOARD_RESOLVE
    l.error = library.error();
    return l;
}
}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
    static const Loaded loaded = LoadOnce();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine
