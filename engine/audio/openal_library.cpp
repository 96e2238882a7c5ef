#include "engine/audio/openal_library.h"

#include "engine/core/runtime_library.h"

namespace engine {

namespace {
constexpr const char* kOpenAlSoname = "libopenal.so.1";

struct Loaded {
    OpenAlLibrary table;
    std::string error;  // empty once every function is found
};

Loaded LoadOnce() {
    Loaded l;
    RuntimeLibrary library(kOpenAlSoname, "OpenAL");
#define CUTBOARD_RESOLVE(name) library.Find(#name, l.table.name);
    CUTBOARD_OPENAL_FUNCTIONS(CUTBOARD_RESOLVE)
#undef CUTBOARD_RESOLVE
    l.error = library.error();
    return l;
}
}  // namespace

const OpenAlLibrary* LoadOpenAl(std::string& error) {
    static const Loaded loaded = LoadOnce();
    if (!loaded.error.empty()) {
        error = loaded.error;
        return nullptr;
    }
    return &loaded.table;
}

}  // namespace engine
