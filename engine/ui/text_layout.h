#pragma once
// Text laid out in a rectangle with a font atlas: measuring, line breaking at the
// rectangle's width (between words; a word longer than a line breaks between letters),
// explicit line breaks, kerning, alignment on nine anchors and line spacing. Pixels, y up,
// from the rectangle's bottom-left corner. No GPU needed.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/font_atlas.h"

namespace engine {

struct TextLayoutOptions {
    Vec2 size{0, 0};        // the rectangle, pixels
    Vec2 align{0.5f, 0.5f};  // x: 0 left, 0.5 centre, 1 right; y: 0 bottom, 0.5 middle, 1 top
    float lineSpacing = 1;  // times the font's line height
    bool wrap = true;       // break lines at the rectangle's width
};

struct PlacedGlyph {
    char32_t codepoint = 0;
    Vec2 pen{0, 0};  // where the glyph's origin sits on its baseline
};

struct TextLine {
    size_t first = 0, count = 0;  // glyphs of the line
    float width = 0;              // from the first glyph's origin to the last one's advance
    float baseline = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // blanks (spaces) are left out
    std::vector<TextLine> lines;
    Vec2 min{0, 0}, max{0, 0};  // the block of lines: widest line, first ascender to last descender
    // Scratch, kept so that laying out again allocates nothing.
    std::u32string codepoints;
};

// Lays `utf8` out; `out`'s storage is reused. Nothing is placed when the text is empty.
void LayoutText(FontAtlas& atlas, std::string_view utf8, const TextLayoutOptions& options, TextLayout& out);

// The size of the text on one line per explicit line break, with no wrapping: the widest
// line by the lines' height.
Vec2 MeasureText(FontAtlas& atlas, std::string_view utf8, float lineSpacing = 1);

}  // namespace engine
