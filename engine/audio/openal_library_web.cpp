#include "engine/audio/openal_library.h"

namespace engine {

// The browser's OpenAL is Emscripten's, over Web Audio, linked in: the same table, filled with
// the linked functions.
const OpenAlLibrary* LoadOpenAl(std::string&) {
    static const OpenAlLibrary table = [] {
        OpenAlLibrary t;
#define CUTBOARD_LINKED(name) t.name = &::name;
        CUTBOARD_OPENAL_FUNCTIONS(CUTBOARD_LINKED)
#undef CUTBOARD_LINKED
        return t;
    }();
    return &table;
}

}  // namespace engine
