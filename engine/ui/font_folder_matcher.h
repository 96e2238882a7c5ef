#pragma once
// A font matcher over the font files of some folders, each font named by what its own file
// says (family and style), read once when it is made. The browser build's fonts are found so.
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/font_match.h"

namespace engine {

std::unique_ptr<FontMatcher> MatchFontsInFolders(const std::vector<std::string>& dirs);

}  // namespace engine
