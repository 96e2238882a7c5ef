#pragma once
// Finds the file of a font by family and style. On the desktop it asks fontconfig (the
// system's fonts, or only those of given folders); in the browser there are no system fonts,
// and the fonts are those packed with the game's data, read from their own names.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class FontMatcher {
public:
    virtual ~FontMatcher() = default;
    // The file for a family and style; empty when there is no such family (`anyFile` then
    // holds the closest match, if any and not set yet).
    virtual std::string Match(const std::string& family, const std::string& style, std::string& anyFile) const = 0;

    // The system's fonts.
    static std::unique_ptr<FontMatcher> System();
    // Only the fonts in these folders.
    static std::unique_ptr<FontMatcher> InFolders(const std::vector<std::string>& dirs);
};

// Family names compare without regard to case, as fontconfig compares them.
inline bool SameFontFamily(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace engine
