#pragma once
// A texture: an image in RGBA8, rows from the top, as it was read from its file. A texture
// read from a file is checked whole when it loads and keeps only the file's bytes; it decodes
// its pixels again the first time something reads them (drawing backends, GetPixel), so a run
// that never draws never holds them. Textures made at run time may instead hold one byte of coverage per
// pixel (a font's glyph atlas), read as white with that alpha: a quarter of the memory, here
// and on the GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace engine {

class Texture final : public Asset {
public:
    enum class Format : uint8_t {
        Rgba8,      // r, g, b, a per pixel
        Coverage8,  // one byte per pixel: white, with that byte as alpha
    };

    // The most one image read from a file may take once decoded (4096 x 4096 pixels of RGBA),
    // and the most all the images of a data directory may take together.
    static constexpr size_t kMaxDecodedBytes = size_t{64} << 20;
    static constexpr size_t kMaxDecodedBytesTotal = size_t{256} << 20;

    Texture() = default;
    Texture(int width, int height, std::vector<uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int bytesPerPixel() const { return format_ == Format::Coverage8 ? 1 : 4; }
    // What the pixels take in memory once decoded.
    size_t decodedBytes() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_) * bytesPerPixel(); }
    // width × height × bytesPerPixel() bytes, row by row from the top.
    const std::vector<uint8_t>& pixels() const {
        if (!pixelsValid_) Decode();
        return pixels_;
    }
    // (0, 0) is the top left pixel; outside the image reads as clear; coverage reads as
    // white with that alpha.
    Color32 GetPixel(int x, int y) const;

    // Textures made at run time (a font's glyph atlas) are written in place: Resize clears
    // the image to transparent; after writing pixels, MarkChanged tells drawing code to send
    // it again. The version is unique among all textures, so a texture made at a freed one's
    // address never passes for it.
    void Resize(int width, int height, Format format = Format::Rgba8);
    uint8_t* mutablePixels() {
        if (!pixelsValid_) Decode();
        // Written in place: the file no longer tells what the pixels are.
        encoded_.clear();
        encoded_.shrink_to_fit();
        return pixels_.data();
    }
    // Whether the pixels are in memory (false for a file's texture nobody read yet, or one
    // whose pixels were released).
    bool decoded() const { return pixelsValid_; }
    // A texture read from a file and not written since lets its decoded pixels go (a drawing
    // backend that has its own copy on the GPU); the next read decodes the file's bytes again.
    // Textures made at run time keep theirs. Returns whether the pixels went.
    bool ReleasePixels() const;
    void MarkChanged();
    uint64_t version() const { return version_; }

    // Reads a PNG file (only PNG: the signature is checked). Its chunks, its size against
    // kMaxDecodedBytes and its image data are checked here, the last by decoding it once; the
    // pixels kept are decoded into RGBA8 again at first use. On failure returns null and sets
    // `error` to "path: why".
    static std::unique_ptr<Texture> LoadPng(const std::string& path, std::string& error);

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Rgba8;
    mutable std::vector<uint8_t> pixels_;
    // A file's bytes, kept so that released pixels can be decoded again; the path names the
    // file in a decode error.
    mutable std::vector<uint8_t> encoded_;
    mutable bool pixelsValid_ = true;
    std::string source_;
    uint64_t version_ = NextVersion();

    static uint64_t NextVersion();
    void Decode() const;
};

}  // namespace engine
