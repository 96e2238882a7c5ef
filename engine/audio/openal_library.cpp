#include "engine/audio/openal_library.h"

#include <dlfcn.h>

namespace engine {

namespace {
constexpr const char* kOpenAlSoname = "libopenal.so.1";

struct Loaded {
    OpenAlLibrary table;
    bool ok = false;
    std::string error;
};

Loaded LoadOnce() {
    Loaded l;
    // Never closed: the library's mixing thread and device list live until the process ends.
    void* handle = dlopen(kOpenAlSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        l.error = std::string("the OpenAL library could not be loaded (") + (why ? why : kOpenAlSoname) + ")";
        return l;
    }
#define CUTBOARD_OPENAL_RESOLVE(name)                                                  \
    l.table.name = reinterpret_cast<decltype(l.table.name)>(dlsym(handle, #name));     \
    if (!l.table.name) {                                                               \
        l.error = std::string(kOpenAlSoname) + " has no " #name;                       \
        return l;                                                                      \
    }
    CUTBOARD_OPENAL_FUNCTIONS(CUTBOARD_OPENAL_RESOLVE)
#undef CUTBOARD_OPENAL_RESOLVE
    l.ok = true;
    return l;
}
}  // namespace

const OpenAlLibrary* LoadOpenAl(std::string& error) {
    static const Loaded loaded = LoadOnce();
    if (!loaded.ok) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine
