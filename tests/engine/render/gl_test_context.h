#pragma once
// A real OpenGL 3.3 context for the GL tests, or the reason there is none (no display, no
// offscreen driver), so that they can skip.
#include <SDL2/SDL.h>

#include <string>

#include "support/gl_window.h"

namespace render_test {

// One context for the whole test program, never torn down: unloading the GL driver at exit
// leaves the driver's own allocations behind, which leak checkers would pin on these tests.
// Its hidden window is kSide pixels square; tests draw into its lower-left corner.
struct GlContext {
    static constexpr int kSide = 256;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;  // why there is no context

    static GlContext& Get() {
        static GlContext* shared = new GlContext();
        return *shared;
    }

private:
    GlContext() { test_support::OpenGlWindow("gl test", kSide, kSide, window, context, why); }
};

}  // namespace render_test
