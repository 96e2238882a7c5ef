#pragma once
// Fonts for the interface's text: a font (family, style, fallback family) is found among the
// system's fonts through fontconfig and read with FreeType. Glyphs are rasterised when first
// asked for into one atlas texture per font and pixel size, which grows (and is packed
// again) when it is full. All of it runs on the CPU, so headless runs can measure and lay
// out text without a GPU; the GL backend sends the atlas texture when it changed.
//
// A family that is not installed is replaced by the fallback family (or, failing that, the
// closest font the system has) with one warning; when the system has no font at all, the
// text is not drawn and that is said once, as an error.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

// What a font asset asks for.
struct FontRequest {
    std::string family;    // "League Spartan"
    std::string style;     // "Bold"; empty: the family's regular face
    std::string fallback;  // "DejaVu Sans", used when the family is not installed
};

// One glyph as placed in the atlas, in pixels with y up.
struct Glyph {
    Vec2 offset{0, 0};  // the bitmap's bottom-left corner from the pen position on the baseline
    Vec2 size{0, 0};    // the bitmap's size; zero for blanks (the space)
    Vec2 uvMin{0, 0}, uvMax{0, 0};
    float advance = 0;  // how far the pen moves on
};

class FontFace;

class FontAtlas {
public:
    FontAtlas(std::shared_ptr<FontFace> face, int pixelSize);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    int pixelSize() const { return pixelSize_; }
    // Distances from the baseline, in pixels: ascender up (positive), descender down
    // (negative), and the distance from one baseline to the next.
    float ascender() const { return ascender_; }
    float descender() const { return descender_; }
    float lineHeight() const { return lineHeight_; }
    // The resolved face: its file and family as fontconfig found them.
    const std::string& file() const;
    const std::string& family() const;
    bool hasKerning() const;

    // The glyph of a code point, rasterised and packed on first use. `outline` > 0 gives the
    // glyph's outline stroke of that width in pixels (drawn under the glyph for outlined
    // text). A code point the face lacks gives its missing-glyph box.
    const Glyph& GetGlyph(char32_t codepoint, float outline = 0);
    // Extra advance (usually negative) between two code points, in pixels; 0 when the face
    // has no kerning.
    float Kerning(char32_t left, char32_t right) const;

    // One byte of coverage per pixel (read as white with that alpha, the same as
    // premultiplied white), rows from the top as every texture.
    const Texture& texture() const { return texture_; }
    // Bumped whenever the atlas is packed again (it grew or was cleared): every glyph's uv
    // changed, so quads made before it are stale.
    uint32_t generation() const { return generation_; }
    size_t glyphCount() const { return glyphs_.size(); }

    static constexpr int kMaxSide = 4096;

private:
    struct Bitmap {
        int width = 0, height = 0;
        int left = 0, top = 0;  // from the pen: left bearing, rows above the baseline
        std::vector<uint8_t> coverage;
    };
    bool Rasterise(char32_t codepoint, int outline64, Bitmap& out, float& advance) const;
    bool Place(const Bitmap& bitmap, Glyph& glyph);
    void Grow();

    std::shared_ptr<FontFace> face_;
    int pixelSize_;
    float ascender_ = 0, descender_ = 0, lineHeight_ = 0;
    Texture texture_;
    uint32_t generation_ = 0;
    // Shelf packing: rows of glyphs from the top.
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    // Key: code point and outline width (26.6 pixels).
    std::unordered_map<uint64_t, Glyph> glyphs_;
    std::vector<uint64_t> order_;  // keys in the order they were made, to pack again
    bool reportedFull_ = false;
};

// The fonts of one process: fontconfig's view of the installed fonts, the faces opened so
// far and an atlas per face and pixel size.
class FontLibrary {
public:
    // The system's fonts.
    FontLibrary();
    // Only the fonts in these folders (tests use an empty one to see a system with no fonts).
    explicit FontLibrary(const std::vector<std::string>& fontDirs);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The one the interface draws with.
    static FontLibrary& Shared();

    // The atlas for this font at this pixel size (at least 1); null when no font can be
    // found at all.
    FontAtlas* Atlas(const FontRequest& font, int pixelSize);
    // Text with no font set is drawn in this one: the display face, DejaVu Sans if absent.
    static const FontRequest& DefaultFont();

    // Every atlas made so far (the benchmark and tests look at them).
    size_t atlasCount() const { return atlases_.size(); }

private:
    std::shared_ptr<FontFace> Face(const FontRequest& font);
    // The file the font matcher gives for a family and style; empty when it has no such family
    // (`anyFile` then holds its closest match, if any).
    std::string Match(const std::string& family, const std::string& style, std::string& anyFile) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<std::string, std::shared_ptr<FontFace>> faces_;  // by request
    std::unordered_map<std::string, std::unique_ptr<FontAtlas>> atlases_;  // by request and size
    bool reportedNoFont_ = false;
};

// UTF-8 to code points; malformed bytes read as U+FFFD, one per byte.
void DecodeUtf8(std::string_view text, std::u32string& out);

}  // namespace engine
