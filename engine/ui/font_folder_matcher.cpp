#include "engine/ui/font_folder_matcher.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace engine {

namespace {

struct KnownFont {
    std::string file, family, style;
};

class FolderMatcher final : public FontMatcher {
public:
    explicit FolderMatcher(const std::vector<std::string>& dirs) {
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0) return;
        for (const std::string& dir : dirs) {
            std::error_code ec;
            std::vector<std::string> files;
            for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
                const std::string ext = it->path().extension().string();
                if (it->is_regular_file(ec) && (ext == ".ttf" || ext == ".otf")) files.push_back(it->path().string());
            }
            std::sort(files.begin(), files.end());  // the same closest match on every run
            for (const std::string& file : files) {
                FT_Face face = nullptr;
                if (FT_New_Face(library, file.c_str(), 0, &face) != 0) continue;
                fonts_.push_back({file, face->family_name ? face->family_name : "", face->style_name ? face->style_name : ""});
                FT_Done_Face(face);
            }
        }
        FT_Done_FreeType(library);
    }

    std::string Match(const std::string& family, const std::string& style, std::string& anyFile) const override {
        if (anyFile.empty() && !fonts_.empty()) anyFile = fonts_.front().file;
        const KnownFont* sameFamily = nullptr;
        for (const KnownFont& f : fonts_) {
            if (!SameFontFamily(f.family, family)) continue;
            if (style.empty() || SameFontFamily(f.style, style)) return f.file;
            if (!sameFamily) sameFamily = &f;
        }
        return sameFamily ? sameFamily->file : std::string();
    }

private:
    std::vector<KnownFont> fonts_;
};

}  // namespace

std::unique_ptr<FontMatcher> MatchFontsInFolders(const std::vector<std::string>& dirs) {
    return std::make_unique<FolderMatcher>(dirs);
}

}  // namespace engine
