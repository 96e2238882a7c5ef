#pragma once
// The size of the window's drawing surface as the window system has it. SDL reports the size it
// asked for: after a fullscreen request that no window manager carries out (an X server with
// none), it reports the display's size while the window keeps its own, and a frame drawn at
// the reported size shows only its corner.

namespace app {

// The current OpenGL context's drawable, in pixels, where the window system can tell (GLX);
// false otherwise (EGL, Wayland), where SDL's own figure is the one to use.
bool SystemDrawableSize(int& width, int& height);

}  // namespace app
