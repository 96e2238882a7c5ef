#include "engine/audio/openal_library.h"

#include "engine/core/runtime_library.h"

namespace engine {

const OpenAlLibrary* LoadOpenAl(std::string& error) {
    static const LoadedTable<OpenAlLibrary> loaded =
        LoadTable<OpenAlLibrary>("libopenal.so.1", "OpenAL", [](RuntimeLibrary& library, OpenAlLibrary& table) {
#define CUTBOARD_RESOLVE(name) library.Find(#name, table.name);
            CUTBOARD_OPENAL_FUNCTIONS(CUTBOARD_RESOLVE)
#undef CUTBOARD_RESOLVE
        });
    return loaded.Get(error);
}

}  // namespace engine
