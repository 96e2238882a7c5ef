#pragma once
// The window's icon: the shipped icon set's picture, found as the data is (an `icons` link next
// to the executable in a build tree, ../share/icons relative to it when installed) and handed to
// the window system, which shows it in the task bar and the window's frame.
#include <string>

#include "engine/platform/sdl_library.h"

namespace app {

// The icon file of `size` pixels (a size of the hicolor set); empty when there is none.
std::string FindWindowIcon(int size);

// Sets the window's icon from that file. Without one, or with one that can't be read, the
// window keeps the system's default icon (logged verbosely, or as a warning for a broken file).
void SetWindowIcon(const engine::SdlLibrary& sdl, SDL_Window* window);

}  // namespace app
