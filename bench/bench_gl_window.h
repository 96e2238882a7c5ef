#pragma once
// A hidden SDL window with an OpenGL 3.3 core context, current on this thread while it lives,
// for the benchmarks that draw; `why` says why there is none (no display, no driver).
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/host.h"
#include "engine/render/gl_backend.h"
#include "engine/ui/ui_draw_list.h"
#include "tests/support/gl_window.h"

namespace bench {

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;

    GlWindow(const char* title, int width, int height) {
        test_support::OpenGlWindow(title, width, height, window, context, why);
    }
    ~GlWindow() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
};

// The GL backend, made on the current context and installed as `host`'s renderer with the
// interface drawn over the scene, at width x height; null, with the benchmark skipped, where
// it can't be made.
inline engine::GlBackend* InstallGlBackend(app::GameHost& host, int width, int height, benchmark::State& state) {
    std::string error;
    std::unique_ptr<engine::GlBackend> backend = engine::GlBackend::Create(error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    engine::GlBackend* gl = backend.get();
    gl->SetUiSource(std::make_unique<engine::UiDrawList>());
    host.render().SetBackend(std::move(backend));
    gl->SetViewportSize(width, height);
    return gl;
}

}  // namespace bench
