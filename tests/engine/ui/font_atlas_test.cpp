// Fonts found through fontconfig, glyphs rasterised into the atlas, kerning, fallbacks and
// the system with no fonts. Uses the fonts the set-up script installs (the display face and
// DejaVu).
#include "engine/ui/font_atlas.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "support/temp_dir.h"

using namespace engine;

namespace {

// The alpha of the atlas pixels a glyph's uv rectangle covers, summed.
long CoverageUnder(const FontAtlas& atlas, const Glyph& g) {
    const Texture& t = atlas.texture();
    const int x0 = static_cast<int>(g.uvMin.x * t.width()), x1 = static_cast<int>(g.uvMax.x * t.width());
    // v = 0 is the bottom row; pixels go from the top.
    const int y0 = static_cast<int>((1.0f - g.uvMax.y) * t.height()), y1 = static_cast<int>((1.0f - g.uvMin.y) * t.height());
    long sum = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) sum += t.GetPixel(x, y).a;
    return sum;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(FontAtlas, TheDisplayFaceIsFoundByFamilyAndStyleWithoutAWarning) {
    LogCapture log;
    FontLibrary library;
    FontAtlas* atlas = library.Atlas(FontLibrary::DefaultFont(), 40);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->family(), "League Spartan");
    EXPECT_TRUE(EndsWith(atlas->file(), "LeagueSpartan-Bold.otf")) << atlas->file();
    EXPECT_TRUE(log.Lines().empty());
    // Metrics at the asked size: the ascender above, the descender below the baseline.
    EXPECT_GT(atlas->ascender(), 20);
    EXPECT_LT(atlas->descender(), 0);
    EXPECT_GE(atlas->lineHeight(), atlas->ascender() - atlas->descender());
    // One atlas per font and size.
    EXPECT_EQ(library.Atlas(FontLibrary::DefaultFont(), 40), atlas);
    EXPECT_NE(library.Atlas(FontLibrary::DefaultFont(), 20), atlas);
}

TEST(FontAtlas, AMissingFamilyFallsBackWithOneWarning) {
    LogCapture log;
    FontLibrary library;
    const FontRequest missing{"No Such Family", "Bold", "DejaVu Sans"};
    FontAtlas* small = library.Atlas(missing, 20);
    FontAtlas* big = library.Atlas(missing, 60);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(small->family(), "DejaVu Sans");
    EXPECT_TRUE(EndsWith(small->file(), "DejaVuSans-Bold.ttf")) << small->file();
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "Font: \"No Such Family\" Bold is not installed; text uses \"DejaVu Sans\" instead");

    // With no usable fallback either, the closest installed font is used, still with a word.
    log.Clear();
    FontAtlas* any = library.Atlas(FontRequest{"No Such Family", "", "Nor This One"}, 20);
    ASSERT_NE(any, nullptr);
    EXPECT_FALSE(any->file().empty());
    EXPECT_EQ(log.Count("Font: \"No Such Family\" is not installed; text uses \"" + any->family() + "\" instead"), 1);
}

TEST(FontAtlas, WithNoFontsAtAllTextIsNotDrawnAndThatIsSaidOnce) {
    TempDir empty;
    LogCapture log;
    FontLibrary library({empty.path()});
    EXPECT_EQ(library.Atlas(FontLibrary::DefaultFont(), 40), nullptr);
    EXPECT_EQ(library.Atlas(FontRequest{"DejaVu Sans", "", ""}, 12), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text,
              "Font: no font can be found (asked for \"League Spartan\" Bold and \"DejaVu Sans\"); text is not drawn");
}

TEST(FontAtlas, GlyphsAreRasterisedIntoTheAtlasWhereTheirUvsPoint) {
    FontLibrary library;
    FontAtlas* atlas = library.Atlas(FontLibrary::DefaultFont(), 40);
    ASSERT_NE(atlas, nullptr);
    const uint64_t before = atlas->texture().version();
    const Glyph a = atlas->GetGlyph(U'A');
    EXPECT_GT(a.size.x, 10);
    EXPECT_GT(a.size.y, 20);
    EXPECT_NEAR(a.offset.y, 0, 1);  // a capital sits on the baseline
    EXPECT_GT(a.advance, a.size.x * 0.8f);
    EXPECT_GT(CoverageUnder(*atlas, a), 255L * 50);
    EXPECT_NE(atlas->texture().version(), before) << "a new glyph must make the texture be sent again";
    // One byte of coverage per pixel, read as white: covered or clear, the colour stays white.
    const Texture& t = atlas->texture();
    EXPECT_EQ(t.format(), Texture::Format::Coverage8);
    EXPECT_EQ(t.pixels().size(), static_cast<size_t>(t.width()) * t.height());
    const int cx = static_cast<int>((a.uvMin.x + a.uvMax.x) * 0.5f * t.width());
    const int cy = static_cast<int>((1.0f - (a.uvMin.y + a.uvMax.y) * 0.5f) * t.height());
    bool covered = false;
    for (int x = static_cast<int>(a.uvMin.x * t.width()); x < cx + 8; ++x) {
        const Color32 p = t.GetPixel(x, cy);
        EXPECT_EQ(p.r & p.g & p.b, 255);
        covered = covered || p.a == 255;
    }
    EXPECT_TRUE(covered);
    EXPECT_EQ(t.GetPixel(t.width() - 1, t.height() - 1), (Color32{255, 255, 255, 0}));

    // The same glyph again changes nothing.
    const uint64_t after = atlas->texture().version();
    EXPECT_EQ(atlas->GetGlyph(U'A').uvMin, a.uvMin);
    EXPECT_EQ(atlas->texture().version(), after);

    // The descender of a 'g' goes below the baseline; a space has no bitmap but an advance.
    EXPECT_LT(atlas->GetGlyph(U'g').offset.y, -3);
    const Glyph space = atlas->GetGlyph(U' ');
    EXPECT_EQ(space.size, Vec2(0, 0));
    EXPECT_GT(space.advance, 3);

    // The outline stroke is the glyph grown by its width on every side, with the same advance.
    const Glyph outline = atlas->GetGlyph(U'A', 3);
    EXPECT_NEAR(outline.size.x, a.size.x + 6, 2);
    EXPECT_NEAR(outline.size.y, a.size.y + 6, 2);
    EXPECT_NEAR(outline.offset.x, a.offset.x - 3, 1);
    EXPECT_EQ(outline.advance, a.advance);
    EXPECT_NE(outline.uvMin, a.uvMin);
}

TEST(FontAtlas, AFullAtlasGrowsAndPacksEveryGlyphAgain) {
    FontLibrary library;
    FontAtlas* atlas = library.Atlas(FontRequest{"DejaVu Sans", "", ""}, 64);
    ASSERT_NE(atlas, nullptr);
    const int side = atlas->texture().width();
    const uint32_t generation = atlas->generation();
    for (char32_t c = U'!'; c <= U'~'; ++c) atlas->GetGlyph(c);
    for (char32_t c = U'!'; c <= U'~'; ++c) atlas->GetGlyph(c, 2);
    EXPECT_GT(atlas->texture().width(), side);
    EXPECT_GT(atlas->generation(), generation);
    // Every glyph made before the growth still points at its own pixels, none overlap.
    for (char32_t c = U'!'; c <= U'~'; ++c) {
        const Glyph g = atlas->GetGlyph(c);
        ASSERT_GT(CoverageUnder(*atlas, g), 0) << static_cast<char>(c);
        EXPECT_NEAR((g.uvMax.x - g.uvMin.x) * atlas->texture().width(), g.size.x, 0.01) << static_cast<char>(c);
    }
    const Glyph a = atlas->GetGlyph(U'A'), b = atlas->GetGlyph(U'B');
    const bool apart = a.uvMax.x <= b.uvMin.x || b.uvMax.x <= a.uvMin.x || a.uvMax.y <= b.uvMin.y || b.uvMax.y <= a.uvMin.y;
    EXPECT_TRUE(apart);
}

TEST(FontAtlas, KerningComesFromTheFaceWhenItHasIt) {
    FontLibrary library;
    FontAtlas* dejavu = library.Atlas(FontRequest{"DejaVu Sans", "", ""}, 40);
    ASSERT_NE(dejavu, nullptr);
    ASSERT_TRUE(dejavu->hasKerning());
    EXPECT_LT(dejavu->Kerning(U'A', U'V'), 0);
    EXPECT_EQ(dejavu->Kerning(U'H', U'H'), 0);
    FontAtlas* display = library.Atlas(FontLibrary::DefaultFont(), 40);
    ASSERT_NE(display, nullptr);
    if (!display->hasKerning()) {
        EXPECT_EQ(display->Kerning(U'A', U'V'), 0);
    }
}

TEST(FontAtlas, Utf8DecodesAndMalformedBytesReadAsReplacementCharacters) {
    struct Case {
        std::string text;
        std::u32string want;
    };
    const Case cases[] = {
        {"SCORE: 12", U"SCORE: 12"},
        {"x\xC3\x97" "2", U"x\u00D72"},              // multiplication sign
        {"\xE2\x82\xAC", U"\u20AC"},                 // euro sign
        {"\xF0\x9F\x98\x80", U"\U0001F600"},         // four bytes
        {"a\xFFz", U"a\uFFFDz"},                     // a byte that starts nothing
        {"\xC3", U"\uFFFD"},                         // cut short at the end
        {"\xC0\xAF", U"\uFFFD\uFFFD"},               // overlong
        {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},     // a surrogate
    };
    std::u32string out;
    for (const Case& c : cases) {
        DecodeUtf8(c.text, out);
        EXPECT_EQ(out, c.want) << c.text;
    }
}
