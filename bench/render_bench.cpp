// What the scene costs to draw: a frame of the busiest shipped level (level 12) at 720x1280,
// a few seconds in, drawn by the GL backend (shadow map, lit scene, particles, interface),
// against the same draw list issued by a bare GL loop in the same run: one plain program, the
// meshes already on the GPU, one uniform upload and one draw per item, nothing else.
//
//   build/test/bench/render_bench
//
// GlBackendFrame and BareGlLoop are whole frames with glFinish, so the GPU's work counts;
// draw_items is the scene's draw list. Both are skipped where no OpenGL 3.3 context can be
// made (under Xvfb they run on Mesa's software renderer).
#include <benchmark/benchmark.h>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "bench_save_dir.h"
#include "app/host.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_backend.h"
#include "engine/ui/ui_draw_list.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kBusiestLevel = 11;  // level_12: the most objects of the shipped levels

using bench::SaveDir;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string why;
    Window() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return;
        }
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("render bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) context = SDL_GL_CreateContext(window);
        if (!context) why = SDL_GetError();
    }
    ~Window() {
        if (context) SDL_GL_DeleteContext(context);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The busiest level, four seconds in, its boards and objects on screen.
struct Game {
    SaveDir save;
    std::unique_ptr<app::GameHost> host;
    Game() {
        engine::Log::SetConsole(false);
        engine::Prefs::Open(save.path.string());
        engine::Prefs::SetInt("CurrentLevel", kBusiestLevel);
        engine::Prefs::Close();
        app::Options o;
        o.mode = app::Mode::Headless;
        o.saveDir = save.path.string();
        o.dataDir = CUTBOARD_SOURCE_DATA_DIR;
        o.scene = "Gameplay";
        host = std::make_unique<app::GameHost>(o);
        if (host->Start("render_bench") != app::kExitOk) std::abort();
        host->input().SetScreenSize({kWidth, kHeight});
        for (int i = 0; i < 240; ++i) host->engine().Frame(1.0f / 60.0f);
    }
};

const engine::Camera* SceneCamera() {
    std::vector<engine::Camera*> cameras;
    engine::CollectCameras(cameras);
    for (const engine::Camera* c : cameras)
        if (c->renderType == engine::CameraRenderType::Base && !c->orthographic) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

void BM_GlBackendFrame(benchmark::State& state) {
    Window w;
    if (!w.context) {
        state.SkipWithError(("no OpenGL 3.3 context: " + w.why).c_str());
        return;
    }
    Game game;
    std::string error;
    std::unique_ptr<engine::GlBackend> backend = engine::GlBackend::Create(error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::GlBackend* gl = backend.get();
    gl->SetUiSource(std::make_unique<engine::UiDrawList>());
    engine::RenderService& render = game.host->render();
    render.SetBackend(std::move(backend));
    gl->SetViewportSize(kWidth, kHeight);
    engine::Engine& e = game.host->engine();
    gl->DrawFrame(e);  // meshes and textures go to the GPU once
    glFinish();
    for (auto _ : state) {
        gl->DrawFrame(e);
        glFinish();
    }
    std::vector<engine::DrawItem> items;
    if (const engine::Camera* c = SceneCamera()) engine::CollectDrawItems(e, *c, items);
    state.counters["draw_items"] = static_cast<double>(items.size());
    render.SetBackend(nullptr);
}
BENCHMARK(BM_GlBackendFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr const char* kBareVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat3 uNormal;
out vec3 vNormal;
void main() { vNormal = uNormal * aNormal; gl_Position = uMvp * vec4(aPosition, 1.0); }
)";
constexpr const char* kBareFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    fragColor = vec4(uColor.rgb * (0.45 + 0.55 * max(dot(n, normalize(vec3(0.75, 1.0, -0.3))), 0.0)), uColor.a);
}
)";

GLuint Stage(GLenum kind, const char* src) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// The bare loop: each mesh in one vertex array made up front; per item a matrix, a colour and a draw.
void BM_BareGlLoop(benchmark::State& state) {
    Window w;
    if (!w.context) {
        state.SkipWithError(("no OpenGL 3.3 context: " + w.why).c_str());
        return;
    }
    Game game;
    engine::Engine& e = game.host->engine();
    const engine::Camera* camera = SceneCamera();
    if (!camera) {
        state.SkipWithError("the scene has no camera");
        return;
    }
    std::vector<engine::DrawItem> items;
    engine::CollectDrawItems(e, *camera, items);
    struct Gpu {
        GLuint vao = 0, buffers[3] = {0, 0, 0};
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
    };
    std::map<const engine::Mesh*, Gpu> meshes;
    for (const engine::DrawItem& it : items) {
        Gpu& g = meshes[it.mesh];
        if (g.vao) continue;
        const engine::Mesh& m = *it.mesh;
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(3, g.buffers);
        glBindBuffer(GL_ARRAY_BUFFER, g.buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.positions.size() * sizeof(engine::Vec3)), m.positions.data(), GL_STATIC_DRAW);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        glEnableVertexAttribArray(0);
        if (m.normals.size() == m.positions.size()) {
            glBindBuffer(GL_ARRAY_BUFFER, g.buffers[1]);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.normals.size() * sizeof(engine::Vec3)), m.normals.data(), GL_STATIC_DRAW);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(1);
        }
        std::vector<uint32_t> indices;
        for (const engine::Submesh& s : m.submeshes) {
            g.ranges.emplace_back(static_cast<uint32_t>(indices.size()), static_cast<uint32_t>(s.indices.size()));
            indices.insert(indices.end(), s.indices.begin(), s.indices.end());
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.buffers[2]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, Stage(GL_VERTEX_SHADER, kBareVertex));
    glAttachShader(program, Stage(GL_FRAGMENT_SHADER, kBareFragment));
    glLinkProgram(program);
    glUseProgram(program);
    const GLint mvp = glGetUniformLocation(program, "uMvp"), normal = glGetUniformLocation(program, "uNormal"),
                color = glGetUniformLocation(program, "uColor");
    const engine::Mat4 vp = engine::CameraProjectionMatrix(*camera, static_cast<float>(kWidth) / kHeight) *
                            engine::CameraViewMatrix(*camera);
    glViewport(0, 0, kWidth, kHeight);
    glEnable(GL_DEPTH_TEST);
    for (auto _ : state) {
        glClearColor(0.5f, 0.6f, 0.8f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (const engine::DrawItem& it : items) {
            const Gpu& g = meshes[it.mesh];
            if (it.submesh >= g.ranges.size()) continue;
            const engine::Mat4 m = vp * it.model;
            glUniformMatrix4fv(mvp, 1, GL_FALSE, glm::value_ptr(m));
            const glm::mat3 n(it.model);
            glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(n));
            const engine::Color c = it.material->color();
            glUniform4f(color, c.r, c.g, c.b, c.a);
            if (it.transparent) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            } else {
                glDisable(GL_BLEND);
            }
            glBindVertexArray(g.vao);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(g.ranges[it.submesh].second), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(g.ranges[it.submesh].first) * 4));
        }
        glFinish();
    }
    state.counters["draw_items"] = static_cast<double>(items.size());
    for (auto& [mesh, g] : meshes) {
        glDeleteBuffers(3, g.buffers);
        glDeleteVertexArrays(1, &g.vao);
    }
    glDeleteProgram(program);
}
BENCHMARK(BM_BareGlLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
