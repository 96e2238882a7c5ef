// The browser build's way of finding fonts: by the family and style their own files name,
// among the fonts packed with the data. Held against the desktop's fontconfig answers.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/font_folder_matcher.h"
#include "support/temp_dir.h"

namespace {

// The two faces the interface draws with, as the browser build packs them.
struct PackedFonts {
    TempDir dir;
    std::string display, fallback;
    PackedFonts() {
        const auto system = engine::FontMatcher::System();
        std::string any;
        const std::string bold = system->Match("League Spartan", "Bold", any);
        const std::string sans = system->Match("DejaVu Sans", "", any);
        if (bold.empty() || sans.empty()) return;
        display = dir / std::filesystem::path(bold).filename().string();
        fallback = dir / ("sub/" + std::filesystem::path(sans).filename().string());
        std::filesystem::create_directories(std::filesystem::path(fallback).parent_path());
        std::filesystem::copy_file(bold, display);
        std::filesystem::copy_file(sans, fallback);
    }
};

TEST(FontFolderMatcher, FindsTheFacesByTheirOwnNames) {
    PackedFonts fonts;
    if (fonts.display.empty()) GTEST_SKIP() << "the display and fallback fonts are not installed";
    const auto matcher = engine::MatchFontsInFolders({fonts.dir.path()});
    std::string any;
    EXPECT_EQ(matcher->Match("League Spartan", "Bold", any), fonts.display);
    // Family names compare without regard to case; a style it lacks still gives the family.
    EXPECT_EQ(matcher->Match("league spartan", "Italic", any), fonts.display);
    EXPECT_EQ(matcher->Match("DejaVu Sans", "", any), fonts.fallback);

    // A family it has not: nothing, and the closest match is the first font, every time.
    std::string closest;
    EXPECT_EQ(matcher->Match("Comic Sans", "", closest), "");
    EXPECT_EQ(closest, fonts.display);
}

TEST(FontFolderMatcher, AFolderWithoutFontsMatchesNothing) {
    TempDir dir;
    dir.Write("readme.txt", "not a font");
    dir.Write("broken.ttf", "not a font either");
    const auto matcher = engine::MatchFontsInFolders({dir.path(), dir / "missing"});
    std::string any;
    EXPECT_EQ(matcher->Match("DejaVu Sans", "", any), "");
    EXPECT_EQ(any, "");
}

}  // namespace
