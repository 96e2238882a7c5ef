#pragma once
// A real OpenGL 3.3 context for the GL tests, or the reason there is none (no display, no
// offscreen driver), so that they can skip.
#include <SDL2/SDL.h>

#include <string>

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
    GlContext() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("gl test", 0, 0, kSide, kSide, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) why = SDL_GetError();
    }
};

}  // namespace render_test
