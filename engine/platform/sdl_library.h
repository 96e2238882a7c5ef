#pragma once
// SDL, loaded at run time on first use: a headless run never maps it (nor the window system,
// sound server and bus libraries it brings). The SDL headers still give the types and
// constants; the functions are called through the table, e.g. `sdl->Init(SDL_INIT_VIDEO)`.
#include <SDL2/SDL.h>

#include <string>

namespace engine {

// Every SDL function the engine and the executable call.
#define CUTBOARD_SDL_FUNCTIONS(X)                                                                \
    X(Init) X(InitSubSystem) X(QuitSubSystem) X(Quit) X(GetError) X(SetHint)                     \
    X(GetCurrentVideoDriver) X(GetNumVideoDisplays) X(GetDisplayUsableBounds)                    \
    X(CreateWindow) X(DestroyWindow) X(GetWindowFlags) X(GetWindowPosition) X(GetWindowSize)     \
    X(SetWindowFullscreen) X(SetWindowPosition) X(SetWindowSize) X(SetWindowIcon)                \
    X(GetWindowBordersSize)                                                                      \
    X(CreateRGBSurfaceWithFormatFrom) X(FreeSurface)                                             \
    X(GL_SetAttribute) X(GL_CreateContext) X(GL_DeleteContext) X(GL_GetDrawableSize)             \
    X(GL_SetSwapInterval) X(GL_SwapWindow)                                                       \
    X(PollEvent) X(GetMouseState)                                                                \
    X(NumJoysticks) X(IsGameController) X(GameControllerOpen) X(GameControllerClose)             \
    X(GameControllerName) X(GameControllerHasRumble) X(GameControllerRumble)                     \
    X(OpenURL)

struct SdlLibrary {
#define CUTBOARD_SDL_POINTER(name) decltype(&::SDL_##name) name = nullptr;
    CUTBOARD_SDL_FUNCTIONS(CUTBOARD_SDL_POINTER)
#undef CUTBOARD_SDL_POINTER
};

// The loaded library, the same table for the whole run; nullptr when the library or one of
// its functions is missing, with `error` saying which.
const SdlLibrary* LoadSdl(std::string& error);

}  // namespace engine
