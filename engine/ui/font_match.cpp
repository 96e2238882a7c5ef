#include "engine/ui/font_match.h"

#include <fontconfig/fontconfig.h>

namespace engine {

namespace {

class FontconfigMatcher final : public FontMatcher {
public:
    explicit FontconfigMatcher(FcConfig* config) : config_(config) {}
    ~FontconfigMatcher() override {
        if (config_) FcConfigDestroy(config_);
    }

    std::string Match(const std::string& family, const std::string& style, std::string& anyFile) const override {
        if (!config_ || family.empty()) return {};
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (!style.empty()) FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(style.c_str()));
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) return {};
        std::string file;
        FcChar8* value = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &value) == FcResultMatch && value)
            file = reinterpret_cast<const char*>(value);
        bool sameFamily = false;
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &value) == FcResultMatch; ++i)
            if (value && SameFontFamily(reinterpret_cast<const char*>(value), family)) sameFamily = true;
        FcPatternDestroy(match);
        if (anyFile.empty()) anyFile = file;
        return sameFamily ? file : std::string();
    }

private:
    FcConfig* config_;
};

}  // namespace

std::unique_ptr<FontMatcher> FontMatcher::System() {
    return std::make_unique<FontconfigMatcher>(FcInitLoadConfigAndFonts());
}

std::unique_ptr<FontMatcher> FontMatcher::InFolders(const std::vector<std::string>& dirs) {
    FcConfig* config = FcConfigCreate();
    for (const std::string& dir : dirs) FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(dir.c_str()));
    return std::make_unique<FontconfigMatcher>(config);
}

}  // namespace engine
