#include "engine/render/texture.h"

#include <atomic>
#include <filesystem>

#include <stb/stb_image.h>

namespace engine {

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

void Texture::Resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    pixels_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
    MarkChanged();
}

void Texture::MarkChanged() { version_ = NextVersion(); }

Color32 Texture::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

std::unique_ptr<Texture> Texture::LoadPng(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": no such file";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = path + ": can't read the image (" + (why ? why : "unknown reason") + ")";
        return nullptr;
    }
    std::vector<uint8_t> pixels(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return std::make_unique<Texture>(w, h, std::move(pixels));
}

}  // namespace engine
