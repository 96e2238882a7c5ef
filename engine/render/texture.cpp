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

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Walks a PNG's chunks: each must lie inside the file with a matching checksum, an image data
// chunk must hold data (the decoder misreads an empty one), and the image must end with its
// end chunk. Catches cut-off and damaged files without inflating anything. Returns "" or why
// the file is bad.
std::string PngChunkProblem(const std::vector<uint8_t>& bytes) {
    size_t at = 8;
    bool sawData = false;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = ReadBigEndian32(&bytes[at]);
        if (length > bytes.size() - at - 12) return "cut off";
        const uint8_t* type = &bytes[at + 4];
        if (crc32(0, type, length + 4) != ReadBigEndian32(type + 4 + length)) return "damaged chunk";
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (length == 0) return "an empty image data chunk";
            sawData = true;
        }
        if (std::memcmp(type, "IEND", 4) == 0) return sawData ? "" : "no image data";
        at += 12 + length;
    }
    return "cut off";
}

// Decodes a PNG of the given size into RGBA8 (into `out` unless null). Returns "" or why it
// can't be decoded.
std::string DecodePng(const std::vector<uint8_t>& bytes, int w, int h, std::vector<uint8_t>* out) {
    int dw = 0, dh = 0, channels = 0;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &dw, &dh, &channels, 4);
    std::string why;
    if (!data) {
        // The decoder gives no reason for some damage (a reserved block type).
        const char* reason = stbi_failure_reason();
        why = std::string("the image data can't be decoded") + (reason ? std::string(" (") + reason + ")" : "");
    } else if (dw != w || dh != h) {
        why = "the image data differs from its header";
    } else if (out) {
        out->assign(data, data + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    }
    stbi_image_free(data);
    return why;
}

std::string MiB(size_t bytes) {
    const size_t mib = bytes >> 20;
    return (mib << 20) == bytes ? std::to_string(mib) + " MiB" : "over " + std::to_string(mib) + " MiB";
}

// Inflates the image data of a PNG whose chunks are sound and whose header was read, without
// building its pixels: the stream must be whole, hold as many bytes as the header's rows need
// (each pass's rows when interlaced) and start each row with a known filter. What that leaves
// the decoder to refuse it refuses at the first read, which reports it and goes on with clear
// pixels. Returns "" or why the data can't be decoded.
std::string PngDataProblem(const std::vector<uint8_t>& bytes, uint32_t w, uint32_t h) {
    const uint8_t* ihdr = &bytes[16];
    const int depth = ihdr[8], colorType = ihdr[9], interlace = ihdr[12];
    const int channels = colorType == 0 ? 1 : colorType == 2 ? 3 : colorType == 3 ? 1 : colorType == 4 ? 2 : 4;
    const uint64_t bitsPerPixel = static_cast<uint64_t>(channels) * static_cast<uint64_t>(depth);
    // The rows of each pass as (row count, bytes a row with its filter byte).
    struct Pass {
        uint64_t rows, rowBytes;
    };
    std::vector<Pass> passes;
    const auto add = [&](uint64_t pw, uint64_t ph) {
        if (pw && ph) passes.push_back({ph, 1 + (pw * bitsPerPixel + 7) / 8});
    };
    if (interlace) {
        static constexpr int kX0[7] = {0, 4, 0, 2, 0, 1, 0}, kY0[7] = {0, 0, 4, 0, 2, 0, 1};
        static constexpr int kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
        for (int p = 0; p < 7; ++p)
            add((w - kX0[p] + kDx[p] - 1) / kDx[p] * (w > static_cast<uint32_t>(kX0[p])),
                (h - kY0[p] + kDy[p] - 1) / kDy[p] * (h > static_cast<uint32_t>(kY0[p])));
    } else {
        add(w, h);
    }
    const std::string bad = "the image data can't be decoded";
    if (colorType == 3) {
        bool palette = false;
        for (size_t at = 8; at + 12 <= bytes.size() && !palette; at += 12 + ReadBigEndian32(&bytes[at]))
            palette = std::memcmp(&bytes[at + 4], "PLTE", 4) == 0;
        if (!palette) return bad + " (a palette image without its palette)";
    }

    z_stream z{};
    if (inflateInit(&z) != Z_OK) return bad + " (out of memory)";
    uint8_t scratch[16384];
    size_t pass = 0;
    uint64_t row = 0, inRow = 0;  // where the next inflated byte falls
    int status = Z_OK;
    std::string why;
    for (size_t at = 8; at + 12 <= bytes.size() && status != Z_STREAM_END && why.empty();) {
        const uint32_t length = ReadBigEndian32(&bytes[at]);
        const bool data = std::memcmp(&bytes[at + 4], "IDAT", 4) == 0;
        if (data) {
            z.next_in = const_cast<Bytef*>(&bytes[at + 8]);
            z.avail_in = length;
            while (z.avail_in > 0 && status == Z_OK && why.empty()) {
                z.next_out = scratch;
                z.avail_out = sizeof scratch;
                status = inflate(&z, Z_NO_FLUSH);
                if (status != Z_OK && status != Z_STREAM_END) {
                    why = bad + (z.msg ? std::string(" (") + z.msg + ")" : std::string());
                    break;
                }
                for (const uint8_t* p = scratch; p < z.next_out && why.empty();) {
                    if (pass == passes.size()) {
                        if (!interlace) why = bad + " (more data than the image's rows)";
                        break;
                    }
                    if (inRow == 0 && *p > 4) why = bad + " (an unknown row filter)";
                    const uint64_t take = std::min<uint64_t>(passes[pass].rowBytes - inRow, static_cast<uint64_t>(z.next_out - p));
                    p += take;
                    inRow += take;
                    if (inRow == passes[pass].rowBytes) {
                        inRow = 0;
                        if (++row == passes[pass].rows) {
                            row = 0;
                            ++pass;
                        }
                    }
                }
            }
        }
        at += 12 + length;
    }
    inflateEnd(&z);
    if (why.empty() && status != Z_STREAM_END) why = bad + " (the compressed data ends early)";
    if (why.empty() && pass < passes.size()) why = bad + " (fewer rows than the header says)";
    return why;
}

// Why a PNG file's bytes can't be a texture, or "" when they would decode whole within the
// budget. The image data is inflated once to be sure of it (a damaged stream behind sound
// checksums), without building the pixels.
std::string PngProblem(const std::vector<uint8_t>& bytes, int& w, int& h) {
    if (bytes.empty()) return "empty file";
    if (bytes.size() < 8 || std::memcmp(bytes.data(), kPngSignature, 8) != 0) return "not a PNG file";
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) return "too large";
    if (std::string bad = PngChunkProblem(bytes); !bad.empty()) return bad;
    int channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) {
        const char* reason = stbi_failure_reason();
        return reason ? reason : "unknown reason";
    }
    if (w <= 0 || h <= 0) return "bad image size";
    const size_t decoded = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
    if (decoded > Texture::kMaxDecodedBytes)
        return std::to_string(w) + "x" + std::to_string(h) + " pixels take " + MiB(decoded) + " decoded (at most " +
               MiB(Texture::kMaxDecodedBytes) + " an image)";
    return PngDataProblem(bytes, static_cast<uint32_t>(w), static_cast<uint32_t>(h));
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
    if (const std::string why = DecodePng(encoded_, width_, height_, &pixels_); !why.empty()) {
        // The bytes decoded when they loaded: only a lack of memory lands here. Reported once:
        // the clear pixels stay, and the file's bytes are of no further use.
        encoded_.clear();
        encoded_.shrink_to_fit();
        Log::Error(source_ + ": can't read the image (" + why + ")");
        // The header promised this size: readers still get that many (clear) pixels.
        pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    }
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
    int w = 0, h = 0;
    if (const std::string why = PngProblem(bytes, w, h); !why.empty()) {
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
