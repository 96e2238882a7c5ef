#include "engine/ui/font_match.h"

#include "engine/ui/font_folder_matcher.h"

namespace engine {

namespace {
// Where the browser build packs its fonts, beside the game's data.
constexpr const char* kPackedFonts = "/fonts";
}  // namespace

std::unique_ptr<FontMatcher> FontMatcher::System() { return MatchFontsInFolders({kPackedFonts}); }

std::unique_ptr<FontMatcher> FontMatcher::InFolders(const std::vector<std::string>& dirs) {
    return MatchFontsInFolders(dirs);
}

}  // namespace engine
