#include "engine/platform/sdl_library.h"

#include <dlfcn.h>

namespace engine {

namespace {
constexpr const char* kSdlSoname = "libSDL2-2.0.so.0";

struct Loaded {
    SdlLibrary table;
    bool ok = false;
    std::string error;
};

Loaded LoadOnce() {
    Loaded l;
    // Never closed: SDL keeps threads and handlers of its own until the process ends.
    void* handle = dlopen(kSdlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.error = std::string("the SDL library could not be loaded (") + (why ? why : kSdlSoname) + ")";
        return l;
    }
#define CUTBOARD_SDL_RESOLVE(name)                                                       \
    l.table.name = reinterpret_cast<decltype(l.table.name)>(dlsym(handle, "SDL_" #name)); \
    if (!l.table.name) {                                                                 \
        l.error = std::string(kSdlSoname) + " has no SDL_" #name;                        \
        return l;                                                                        \
    }
    CUTBOARD_SDL_FUNCTIONS(CUTBOARD_SDL_RESOLVE)
#undef CUTBOARD_SDL_RESOLVE
    l.ok = true;
    return l;
}
}  // namespace

const SdlLibrary* LoadSdl(std::string& error) {
    static const Loaded loaded = LoadOnce();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine
