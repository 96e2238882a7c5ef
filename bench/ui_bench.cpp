// What the interface costs: the gameplay scene as shipped (its HUD, panels and widgets),
// laid out into the UI draw list on the CPU, and drawn by the GL backend into a hidden
// window, where a frame's UI draw calls are counted.
//
//   build/test/bench/ui_bench
//
// UiDrawListBuild: microseconds to build the draw list (what the window adds to a frame
// on the CPU), with the quads and batches it makes. GlUiFrame: a whole GL frame, scene and
// interface, with ui_draw_calls (one per run of one texture, however many elements share
// it), ui_quads and the texture runs. GlUiFrame is skipped where no OpenGL 3.3 context can
// be made.
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "bench_gl_window.h"
#include "bench_save_dir.h"
#include "app/host.h"
#include "engine/core/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/render_backend.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_draw_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 720, kHeight = 1280;

using bench::SaveDir;

// The gameplay scene headless at the reference resolution, a second into its first level.
struct Game {
    SaveDir save;
    std::unique_ptr<app::GameHost> host;
    Game() {
        engine::Log::SetConsole(false);
        const app::Options o = save.HeadlessOptions();
        host = std::make_unique<app::GameHost>(o);
        if (host->Start("ui_bench") != app::kExitOk) std::abort();
        host->input().SetScreenSize({kWidth, kHeight});
        for (int i = 0; i < 60; ++i) host->engine().Frame(1.0f / 60.0f);
    }
};

size_t DistinctTextures(const engine::UiDrawData& d) {
    std::set<const engine::Texture*> t;
    for (const auto& b : d.batches) t.insert(b.texture);
    return t.size();
}

void BM_UiDrawListBuild(benchmark::State& state) {
    Game game;
    engine::UiDrawList list;
    engine::Engine& e = game.host->engine();
    list.Build(e, engine::UiScreenSize());  // glyphs rasterised once, as the first frame does
    for (auto _ : state) benchmark::DoNotOptimize(list.Build(e, engine::UiScreenSize()).vertices.data());
    state.counters["ui_quads"] = static_cast<double>(list.data().quadCount());
    state.counters["ui_batches"] = static_cast<double>(list.data().batches.size());
    state.counters["ui_textures"] = static_cast<double>(DistinctTextures(list.data()));
    state.counters["ui_elements"] = static_cast<double>(list.spans().size());
}
BENCHMARK(BM_UiDrawListBuild)->Unit(benchmark::kMicrosecond);

void BM_GlUiFrame(benchmark::State& state) {
    bench::GlWindow w("ui bench", kWidth, kHeight);
    if (!w.context) {
        state.SkipWithError(("no OpenGL 3.3 context: " + w.why).c_str());
        return;
    }
    Game game;
    engine::GlBackend* gl = bench::InstallGlBackend(*game.host, kWidth, kHeight, state);
    if (!gl) return;
    engine::RenderService& render = game.host->render();
    engine::Engine& e = game.host->engine();
    for (auto _ : state) {
        gl->DrawFrame(e);
        glFinish();  // the GPU's work counts too
    }
    const auto* list = static_cast<const engine::UiDrawList*>(gl->uiSource());
    state.counters["ui_draw_calls"] = gl->uiDrawCalls();
    state.counters["ui_quads"] = static_cast<double>(gl->uiQuads());
    state.counters["ui_textures"] = static_cast<double>(DistinctTextures(list->data()));
    state.counters["ui_elements"] = static_cast<double>(list->spans().size());
    render.SetBackend(nullptr);  // GPU objects go while the context is current
}
BENCHMARK(BM_GlUiFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
