#include "engine/render/texture.h"

#include <atomic>
#include <cstring>
#include <filesystem>

#include <stb/stb_image.h>
#include <zlib.h>

#include "engine/core/data_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {

uint32_t ReadBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Walks a PNG's chunks: each must lie inside the file with a matching checksum, and the
// image must end with its end chunk. Catches cut-off and damaged files without inflating
// anything. Returns "" or why the file is bad.
std::string PngChunkProblem(const std::vector<uint8_t>& bytes) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return "";  // not a PNG
    size_t at = 8;
    bool sawData = false;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = ReadBigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12) return "cut off";
        const uint8_t* type = &bytes[at + 4];
        if (crc32(0, type, length + 4) != ReadBigEndian32(type + 4 + length)) return "damaged chunk";
        if (std::memcmp(type, "IDAT", 4) == 0) sawData = true;
        if (std::memcmp(type, "IEND", 4) == 0) return sawData ? "" : "no image data";
        at += 12 + length;
    }
    return "cut off";
}

}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
    // A pixel buffer of the wrong size would make every reader overrun it.
    if (width_ < 0 || height_ < 0 || pixels_.size() != static_cast<size_t>(width_) * height_ * 4) {
        width_ = height_ = 0;
        pixels_.clear();
    }
}

uint64_t Texture::NextVersion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

void Texture::Resize(int width, int height, Format format) {
    encoded_.clear();
    encoded_.shrink_to_fit();
    pixelsValid_ = true;
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    format_ = format;
    pixels_.assign(static_cast<size_t>(width_) * height_ * bytesPerPixel(), 0);
    MarkChanged();
}

void Texture::MarkChanged() { version_ = NextVersion(); }

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    if (!pixelsValid_) Decode();
    const size_t at = static_cast<size_t>(y) * width_ + x;
    if (format_ == Format::Coverage8) return {255, 255, 255, pixels_[at]};
    const uint8_t* p = &pixels_[at * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Texture::ReleasePixels() const {
    if (encoded_.empty() || !pixelsValid_) return false;
    std::vector<uint8_t>().swap(pixels_);
    pixelsValid_ = false;
    return true;
}

void Texture::Decode() const {
    pixelsValid_ = true;
    const size_t size = static_cast<size_t>(width_) * height_ * 4;
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(encoded_.data(), static_cast<int>(encoded_.size()), &w, &h, &channels, 4);
    if (data && w == width_ && h == height_) {
        pixels_.assign(data, data + size);
    } else {
        // Reported once: the clear pixels stay, and the file's bytes are of no further use.
        encoded_.clear();
        encoded_.shrink_to_fit();
        // The header promised this size: readers still get that many (clear) pixels.
        const char* why = data ? "size differs from its header" : stbi_failure_reason();
        Log::Error(source_ + ": can't read the image (" + (why ? why : "unknown reason") + ")");
        pixels_.assign(size, 0);
    }
    if (data) stbi_image_free(data);
}

std::unique_ptr<Texture> Texture::LoadPng(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": no such file";
        return nullptr;
    }
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!ReadRegularFile(path, kMaxBinaryFileBytes, bytes, readError)) {
        error = path + ": can't read the image (" + readError + ")";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    std::string why;
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX) ||
        !stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        const char* reason = bytes.empty() ? "empty file" : stbi_failure_reason();
        why = reason ? reason : "unknown reason";
    } else if (w <= 0 || h <= 0 || static_cast<size_t>(w) * h > (size_t{1} << 28)) {
        why = "bad image size";
    } else {
        why = PngChunkProblem(bytes);
    }
    if (!why.empty()) {
        error = path + ": can't read the image (" + why + ")";
        return nullptr;
    }
    auto texture = std::make_unique<Texture>();
    texture->width_ = w;
    texture->height_ = h;
    texture->encoded_ = std::move(bytes);
    texture->pixelsValid_ = false;
    texture->source_ = path;
    return texture;
}

}  // namespace engine
