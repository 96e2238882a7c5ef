// Text measured and laid out in a rectangle: line breaking, alignment, spacing, kerning.
#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>

using namespace engine;

namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    FontAtlas& Atlas() {
        FontAtlas* a = FontLibrary::Shared().Atlas(FontRequest{"DejaVu Sans", "", ""}, 32);
        if (!a) throw std::runtime_error("DejaVu Sans is not installed");
        return *a;
    }
    float Advance(char32_t c) { return Atlas().GetGlyph(c).advance; }

    // The text of each line, rebuilt from the placed glyphs (blanks are not placed).
    std::vector<std::u32string> Lines(const TextLayout& layout) {
        std::vector<std::u32string> out;
        for (const TextLine& line : layout.lines) {
            std::u32string s;
            for (size_t i = line.first; i < line.first + line.count; ++i) s += layout.glyphs[i].codepoint;
            out.push_back(s);
        }
        return out;
    }
};

}  // namespace

TEST_F(TextLayoutTest, MeasuringAddsAdvancesAndKerning) {
    FontAtlas& atlas = Atlas();
    const Vec2 av = MeasureText(atlas, "AV");
    EXPECT_FLOAT_EQ(av.x, Advance(U'A') + atlas.Kerning(U'A', U'V') + Advance(U'V'));
    EXPECT_LT(av.x, Advance(U'A') + Advance(U'V'));  // DejaVu pulls these two together
    EXPECT_FLOAT_EQ(av.y, atlas.ascender() - atlas.descender());
    const Vec2 two = MeasureText(atlas, "AV\nAVAV");
    EXPECT_FLOAT_EQ(two.x, MeasureText(atlas, "AVAV").x);
    EXPECT_FLOAT_EQ(two.y, av.y + atlas.lineHeight());
    EXPECT_EQ(MeasureText(atlas, ""), Vec2(0, 0));
}

TEST_F(TextLayoutTest, LinesBreakBetweenWordsAtTheRectangleWidth) {
    FontAtlas& atlas = Atlas();
    TextLayout layout;
    TextLayoutOptions options;
    options.align = Vec2(0, 1);
    const float oneTwo = MeasureText(atlas, "one two").x;
    options.size = Vec2(oneTwo + 2, 400);
    LayoutText(atlas, "one two three", options, layout);
    EXPECT_EQ(Lines(layout), (std::vector<std::u32string>{U"onetwo", U"three"}));
    EXPECT_FLOAT_EQ(layout.lines[0].width, oneTwo);  // the blank the line broke at is not counted

    // A word longer than the line breaks between letters; explicit breaks always break,
    // an empty line included; without wrapping only they do.
    options.size = Vec2(Advance(U'W') * 3.5f, 400);
    LayoutText(atlas, "WWWWWWW\n\nab", options, layout);
    EXPECT_EQ(Lines(layout), (std::vector<std::u32string>{U"WWW", U"WWW", U"W", U"", U"ab"}));
    options.wrap = false;
    LayoutText(atlas, "one two three\nfour", options, layout);
    EXPECT_EQ(Lines(layout), (std::vector<std::u32string>{U"onetwothree", U"four"}));

    // Lines follow each other by the line height times the spacing.
    options.wrap = true;
    options.lineSpacing = 1.5f;
    LayoutText(atlas, "a\nb\nc", options, layout);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_NEAR(layout.lines[0].baseline - layout.lines[1].baseline, atlas.lineHeight() * 1.5f, 1.0f);
    EXPECT_NEAR(layout.lines[0].baseline - layout.lines[2].baseline, atlas.lineHeight() * 3.0f, 1.0f);
}

TEST_F(TextLayoutTest, NineAnchorsPlaceTheBlockInTheRectangle) {
    FontAtlas& atlas = Atlas();
    const Vec2 rect(400, 200);
    const float width = MeasureText(atlas, "Hi").x;
    const float ascender = atlas.ascender(), descender = atlas.descender();
    struct Case {
        Vec2 align;
        float left;      // where the line starts
        float baseline;  // its baseline
    };
    const float top = rect.y - ascender, bottom = -descender;
    const float middle = rect.y / 2 + (ascender - descender) / 2 - ascender;
    const float centre = (rect.x - width) / 2, right = rect.x - width;
    const Case cases[] = {
        {{0, 1}, 0, top},       {{0.5f, 1}, centre, top},       {{1, 1}, right, top},
        {{0, 0.5f}, 0, middle}, {{0.5f, 0.5f}, centre, middle}, {{1, 0.5f}, right, middle},
        {{0, 0}, 0, bottom},    {{0.5f, 0}, centre, bottom},    {{1, 0}, right, bottom},
    };
    TextLayout layout;
    for (const Case& c : cases) {
        TextLayoutOptions options;
        options.size = rect;
        options.align = c.align;
        LayoutText(atlas, "Hi", options, layout);
        ASSERT_EQ(layout.glyphs.size(), 2u);
        EXPECT_NEAR(layout.glyphs[0].pen.x, c.left, 0.5f) << c.align.x << "," << c.align.y;
        EXPECT_NEAR(layout.glyphs[0].pen.y, c.baseline, 0.5f) << c.align.x << "," << c.align.y;
        // Pens sit on whole pixels, so glyphs are drawn crisp.
        EXPECT_EQ(layout.glyphs[0].pen.y, std::round(layout.glyphs[0].pen.y));
        EXPECT_EQ(layout.glyphs[0].pen.x, std::round(layout.glyphs[0].pen.x));
    }
    // Centred lines of different widths each centre on their own.
    TextLayoutOptions options;
    options.size = rect;
    LayoutText(atlas, "W\nWWW", options, layout);
    ASSERT_EQ(layout.lines.size(), 2u);
    const float w1 = layout.lines[0].width, w3 = layout.lines[1].width;
    EXPECT_NEAR(layout.glyphs[0].pen.x, (rect.x - w1) / 2, 0.5f);
    EXPECT_NEAR(layout.glyphs[1].pen.x, (rect.x - w3) / 2, 0.5f);
    EXPECT_NEAR(layout.max.x - layout.min.x, w3, 0.5f);
}
