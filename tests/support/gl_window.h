#pragma once
// A hidden SDL window with an OpenGL 3.3 core context, made current, for the GL tests and the
// benchmarks that draw. False, with `why` set, where there is none (no display, no driver).
#include <SDL2/SDL.h>

#include <string>

namespace test_support {

inline bool OpenGlWindow(const char* title, int width, int height, SDL_Window*& window, SDL_GLContext& context,
                         std::string& why) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    if (!context) why = SDL_GetError();
    return context != nullptr;
}

}  // namespace test_support
