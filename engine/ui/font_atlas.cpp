#include "engine/ui/font_atlas.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include "engine/core/log.h"
#include "engine/ui/font_match.h"

namespace engine {

namespace {

constexpr int kFirstSide = 256;
constexpr int kPadding = 2;  // clear pixels around each glyph, so filtering never picks up a neighbour

std::string Describe(const std::string& family, const std::string& style) {
    return "\"" + family + "\"" + (style.empty() ? std::string() : " " + style);
}

uint64_t GlyphKey(char32_t codepoint, int outline64) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(outline64)) << 32) | codepoint;
}

// FreeType's library, shared by every face opened from it and freed after the last one.
struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() {
        if (FT_Init_FreeType(&library) != 0) library = nullptr;
    }
    ~FreeTypeLibrary() {
        if (library) FT_Done_FreeType(library);
    }
};

}  // namespace

// ---------------------------------------------------------------- one opened face

class FontFace {
public:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, FT_Face face, std::string file, std::string family)
        : library_(std::move(library)), face_(face), file_(std::move(file)), family_(std::move(family)) {}
    ~FontFace() {
        if (stroker_) FT_Stroker_Done(stroker_);
        FT_Done_Face(face_);
    }
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Several atlases share the face at different sizes: each sets its own before use.
    FT_Face At(int pixelSize) {
        if (size_ != pixelSize) {
            FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixelSize));
            size_ = pixelSize;
        }
        return face_;
    }
    FT_Stroker Stroker() {
        if (!stroker_) FT_Stroker_New(library_->library, &stroker_);
        return stroker_;
    }
    const std::string& file() const { return file_; }
    const std::string& family() const { return family_; }
    bool hasKerning() const { return FT_HAS_KERNING(face_); }

private:
    std::shared_ptr<FreeTypeLibrary> library_;
    FT_Face face_;
    FT_Stroker stroker_ = nullptr;
    std::string file_, family_;
    int size_ = 0;
};

// ---------------------------------------------------------------- the atlas

FontAtlas::FontAtlas(std::shared_ptr<FontFace> face, int pixelSize)
    : face_(std::move(face)), pixelSize_(std::max(1, pixelSize)) {
    const FT_Face f = face_->At(pixelSize_);
    ascender_ = static_cast<float>(f->size->metrics.ascender) / 64.0f;
    descender_ = static_cast<float>(f->size->metrics.descender) / 64.0f;
    lineHeight_ = static_cast<float>(f->size->metrics.height) / 64.0f;
    if (!(lineHeight_ > 0)) lineHeight_ = ascender_ - descender_;
    if (!(lineHeight_ > 0)) lineHeight_ = static_cast<float>(pixelSize_);
    // Big text starts with room for a dozen or so glyphs (a title's letters) and grows if it
    // needs more: a large atlas that stays mostly empty costs memory twice, here and on the GPU.
    int side = kFirstSide;
    while (side < kMaxSide && side < pixelSize_ * 4) side *= 2;
    texture_.Resize(side, side, Texture::Format::Coverage8);
}

FontAtlas::~FontAtlas() = default;

const std::string& FontAtlas::file() const { return face_->file(); }
const std::string& FontAtlas::family() const { return face_->family(); }
bool FontAtlas::hasKerning() const { return face_->hasKerning(); }

float FontAtlas::Kerning(char32_t left, char32_t right) const {
    if (!face_->hasKerning()) return 0;
    const FT_Face f = face_->At(pixelSize_);
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(f, FT_Get_Char_Index(f, left), FT_Get_Char_Index(f, right), FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return static_cast<float>(delta.x) / 64.0f;
}

bool FontAtlas::Rasterise(char32_t codepoint, int outline64, Bitmap& out, float& advance) const {
    const FT_Face f = face_->At(pixelSize_);
    // Light hinting keeps the shapes and snaps heights to the pixel grid: crisp, not squashed.
    if (FT_Load_Char(f, codepoint, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return false;
    advance = static_cast<float>(f->glyph->advance.x) / 64.0f;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(f->glyph, &glyph) != 0) return false;
    if (outline64 > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = face_->Stroker();
        if (stroker) {
            FT_Stroker_Set(stroker, outline64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
            // The outer border of every contour: the glyph grown by the width, holes shrunk.
            FT_Glyph_StrokeBorder(&glyph, stroker, 0, 1);
        }
    }
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& b = bitmapGlyph->bitmap;
    out.width = static_cast<int>(b.width);
    out.height = static_cast<int>(b.rows);
    out.left = bitmapGlyph->left;
    out.top = bitmapGlyph->top;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(y) * b.pitch;
        for (int x = 0; x < out.width; ++x) {
            uint8_t v = 0;
            if (b.pixel_mode == FT_PIXEL_MODE_GRAY) v = row[x];
            else if (b.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x / 8] >> (7 - x % 8)) & 1 ? 255 : 0;
            out.coverage[static_cast<size_t>(y) * out.width + x] = v;
        }
    }
    FT_Done_Glyph(glyph);
    return true;
}

// Finds room on the shelves and copies the bitmap in; false when the atlas is full.
bool FontAtlas::Place(const Bitmap& bitmap, Glyph& glyph) {
    glyph.offset = Vec2(static_cast<float>(bitmap.left), static_cast<float>(bitmap.top - bitmap.height));
    glyph.size = Vec2(static_cast<float>(bitmap.width), static_cast<float>(bitmap.height));
    if (bitmap.width == 0 || bitmap.height == 0) {
        glyph.uvMin = glyph.uvMax = Vec2(0, 0);
        return true;
    }
    const int side = texture_.width();
    const int w = bitmap.width + kPadding, h = bitmap.height + kPadding;
    if (w + kPadding > side) return false;
    if (shelfX_ + w + kPadding > side) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > texture_.height()) return false;
    const int x0 = shelfX_ + kPadding, y0 = shelfY_ + kPadding;
    uint8_t* pixels = texture_.mutablePixels();
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            pixels[static_cast<size_t>(y0 + y) * side + (x0 + x)] = bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x];
        }
    }
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    // Texture rows go from the top; v = 0 is the bottom row.
    const float sw = static_cast<float>(side), sh = static_cast<float>(texture_.height());
    glyph.uvMin = Vec2(static_cast<float>(x0) / sw, 1.0f - static_cast<float>(y0 + bitmap.height) / sh);
    glyph.uvMax = Vec2(static_cast<float>(x0 + bitmap.width) / sw, 1.0f - static_cast<float>(y0) / sh);
    texture_.MarkChanged();
    return true;
}

// Doubles the atlas (up to its largest side, then starts it empty) and packs every glyph
// made so far again.
void FontAtlas::Grow() {
    const int side = texture_.width();
    std::vector<uint64_t> keep;
    if (side < kMaxSide) {
        texture_.Resize(side * 2, side * 2, Texture::Format::Coverage8);
        keep = order_;
    } else {
        texture_.Resize(side, side, Texture::Format::Coverage8);
        if (!reportedFull_) {
            reportedFull_ = true;
            Log::Warning("Font " + Describe(face_->family(), "") + " at " + std::to_string(pixelSize_) +
                         " px: the glyph atlas is full; it starts again empty");
        }
    }
    ++generation_;
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    order_.clear();
    std::unordered_map<uint64_t, Glyph> old;
    old.swap(glyphs_);
    for (uint64_t key : keep) {
        const auto codepoint = static_cast<char32_t>(key & 0xffffffffu);
        const int outline64 = static_cast<int>(key >> 32);
        Bitmap bitmap;
        float advance = 0;
        Glyph glyph = old[key];
        if (!Rasterise(codepoint, outline64, bitmap, advance) || !Place(bitmap, glyph)) continue;
        glyphs_.emplace(key, glyph);
        order_.push_back(key);
    }
}

const Glyph& FontAtlas::GetGlyph(char32_t codepoint, float outline) {
    const int outline64 = outline > 0 ? std::max(1, static_cast<int>(std::lround(outline * 64.0f))) : 0;
    const uint64_t key = GlyphKey(codepoint, outline64);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
    Glyph glyph;
    Bitmap bitmap;
    if (Rasterise(codepoint, outline64, bitmap, glyph.advance)) {
        bool placed = Place(bitmap, glyph);
        for (int tries = 0; !placed && tries < 8; ++tries) {
            Grow();
            placed = Place(bitmap, glyph);
        }
        if (!placed) glyph.size = Vec2(0, 0);  // bigger than the largest atlas: drawn as a blank
    }
    order_.push_back(key);
    return glyphs_.emplace(key, glyph).first->second;
}

// ---------------------------------------------------------------- the library

struct FontLibrary::Impl {
    std::unique_ptr<FontMatcher> matcher;
    std::shared_ptr<FreeTypeLibrary> freetype = std::make_shared<FreeTypeLibrary>();
};

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) { impl_->matcher = FontMatcher::System(); }

FontLibrary::FontLibrary(const std::vector<std::string>& fontDirs) : impl_(std::make_unique<Impl>()) {
    impl_->matcher = FontMatcher::InFolders(fontDirs);
}

FontLibrary::~FontLibrary() {
    atlases_.clear();
    faces_.clear();
}

FontLibrary& FontLibrary::Shared() {
    static FontLibrary library;
    return library;
}

const FontRequest& FontLibrary::DefaultFont() {
    static const FontRequest font{"League Spartan", "Bold", "DejaVu Sans"};
    return font;
}

std::string FontLibrary::Match(const std::string& family, const std::string& style, std::string& anyFile) const {
    return impl_->matcher ? impl_->matcher->Match(family, style, anyFile) : std::string();
}

std::shared_ptr<FontFace> FontLibrary::Face(const FontRequest& font) {
    const std::string key = font.family + '\n' + font.style + '\n' + font.fallback;
    if (auto it = faces_.find(key); it != faces_.end()) return it->second;

    std::string anyFile;
    std::string file = Match(font.family, font.style, anyFile);
    std::string used = font.family;
    if (file.empty() && !font.fallback.empty()) {
        file = Match(font.fallback, font.style, anyFile);
        used = font.fallback;
    }
    if (file.empty() && !anyFile.empty()) {
        file = anyFile;
        used.clear();
    }
    std::shared_ptr<FontFace> face;
    FT_Face ft = nullptr;
    if (!file.empty() && impl_->freetype->library && FT_New_Face(impl_->freetype->library, file.c_str(), 0, &ft) == 0) {
        if (FT_IS_SCALABLE(ft)) {
            face = std::make_shared<FontFace>(impl_->freetype, ft, file, ft->family_name ? ft->family_name : used);
        } else {
            FT_Done_Face(ft);
        }
    }
    if (!face) {
        if (!reportedNoFont_) {
            reportedNoFont_ = true;
            Log::Error("Font: no font can be found (asked for " + Describe(font.family, font.style) +
                       (font.fallback.empty() ? std::string() : " and \"" + font.fallback + "\"") +
                       "); text is not drawn");
        }
    } else if (used != font.family) {
        Log::Warning("Font: " + Describe(font.family, font.style) + " is not installed; text uses \"" + face->family() +
                     "\" instead");
    }
    faces_.emplace(key, face);
    return face;
}

FontAtlas* FontLibrary::Atlas(const FontRequest& font, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 1024);
    const std::string key = font.family + '\n' + font.style + '\n' + font.fallback + '\n' + std::to_string(pixelSize);
    if (auto it = atlases_.find(key); it != atlases_.end()) return it->second.get();
    std::shared_ptr<FontFace> face = Face(font);
    if (!face) return nullptr;
    auto atlas = std::make_unique<FontAtlas>(std::move(face), pixelSize);
    return atlases_.emplace(key, std::move(atlas)).first->second.get();
}

// ---------------------------------------------------------------- UTF-8

void DecodeUtf8(std::string_view text, std::u32string& out) {
    out.clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        int extra = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            extra = 1;
            cp = c & 0x1f;
        } else if ((c & 0xf0) == 0xe0) {
            extra = 2;
            cp = c & 0x0f;
        } else if ((c & 0xf8) == 0xf0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        bool ok = i + extra < n;
        for (int k = 1; ok && k <= extra; ++k) {
            if ((s[i + k] & 0xc0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF are malformed too.
        static constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (ok && (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
}

}  // namespace engine
