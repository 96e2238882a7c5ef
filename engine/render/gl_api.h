#pragma once
// The OpenGL API of the drawing backend: the desktop's through libepoxy (which resolves entry
// points of the context in use), the browser's WebGL2 as OpenGL ES 3.0 through Emscripten.
// Only engine/render and the window runners include this.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine {

// What the current context is: desktop OpenGL or OpenGL ES, its version times ten (33 for
// 3.3), and whether it offers an extension.
#ifdef __EMSCRIPTEN__
// A WebGL2 context is OpenGL ES 3.0 with WebGL's own limits: no program binaries, no texture
// swizzles, no GL debug output, no client waits with a timeout.
inline bool GlIsDesktop() { return false; }
inline int GlVersion() { return 30; }
inline bool GlHasExtension(const char*) { return false; }
constexpr bool kGlIsWebGl = true;
#else
inline bool GlIsDesktop() { return epoxy_is_desktop_gl(); }
inline int GlVersion() { return epoxy_gl_version(); }
inline bool GlHasExtension(const char* name) { return epoxy_has_gl_extension(name); }
constexpr bool kGlIsWebGl = false;
#endif

}  // namespace engine
