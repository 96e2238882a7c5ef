/*
 * Looks up a PNG in an icon set near the executable, decodes it and lends its pixels to an SDL
 * surface just long enough to set the window's icon. A failure on the way returns early, before
 * the window is touched.
 */
#include "app/window_icon.h"

#include <filesystem>

#include "app/host.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace app {

namespace fs = std::filesystem;

namespace {
// Large enough for a task bar at twice the pixel density; the window system scales it.
constexpr int kIconSize = 128;
}  // namespace

std::string FindWindowIcon(int size) {
    const fs::path exe = ExecutablePath(nullptr);
    if (exe.empty()) return {};
    const std::string px = std::to_string(size);
    const fs::path file = fs::path("hicolor") / (px + "x" + px) / "apps" / "cutboard.png";
    std::error_code ec;
    // For /usr/bin/cutboard and size 128 this tries
    // /usr/bin/icons/hicolor/128x128/apps/cutboard.png, then the same file under /usr/share/icons.
    // With ec passed, a missing directory counts as no file instead of throwing.
    for (const fs::path& icons : {exe.parent_path() / "icons", exe.parent_path().parent_path() / "share" / "icons"})
        if (fs::is_regular_file(icons / file, ec)) return (icons / file).string();
    return {};
}

void SetWindowIcon(const engine::SdlLibrary& sdl, SDL_Window* window) {
    const std::string path = FindWindowIcon(kIconSize);
    if (path.empty()) {
        engine::Log::Detail("window icon: no icon set found; the system's default icon shows");
        return;
    }
    std::string error;
    const std::unique_ptr<engine::Texture> image = engine::Texture::LoadPng(path, error);
    if (!image) {
        engine::Log::Warning("window icon: " + error);
        return;
    }
    const std::vector<uint8_t>& rgba = image->pixels();
    if (rgba.size() != static_cast<size_t>(image->width()) * image->height() * 4) return;  // its decoding failed (logged)
    // The surface borrows the pixels rather than copying them, so image must outlive it. Rows are
    // tightly packed: a width of 128 gives a pitch of 512 bytes.
    SDL_Surface* surface = sdl.CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), image->width(),
                                                              image->height(), 32, image->width() * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        engine::Log::Warning(std::string("window icon: ") + sdl.GetError());
        return;
    }
    sdl.SetWindowIcon(window, surface);  // the window system takes a copy
    sdl.FreeSurface(surface);
}

}  // namespace app
