#include "engine/render/gl_backend.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/render/gl_api.h"

#include "engine/core/log.h"
#include "engine/render/gl_flush_budget.h"
#include "engine/render/gl_particle_pass.h"
#include "engine/render/gl_program_cache.h"
#include "engine/render/gl_resources.h"
#include "engine/render/gl_scale_pass.h"
#include "engine/render/gl_scene_pass.h"
#include "engine/render/gl_shadow_pass.h"
#include "engine/render/gl_state.h"
#include "engine/render/gl_ui_pass.h"
#include "engine/render/png_stream_writer.h"

namespace engine {

struct GlBackend::Impl {
    Impl(bool desktop, const std::string& programCacheDir)
        : programs(programCacheDir),
          resources(state, desktop, &programs),
          shadows(state, resources),
          scene(state, resources),
          particles(state, resources),
          ui(state, resources) {
        scene.SetParticlePass(&particles);
        scene.SetShadowPass(&shadows);
        scene.SetFlushBudget(&budget);
        shadows.SetFlushBudget(&budget);
    }

    // Before the passes that use them.
    GlFlushBudget budget;
    GlProgramCache programs;
    GlState state;
    GlResources resources;
    GlShadowPass shadows;
    GlScenePass scene;
    GlParticlePass particles;
    GlScalePass scale;
    GlUiPass ui;

    // Each kind of fault is reported once; the game goes on without the thing that failed.
    std::vector<unsigned> reportedGlErrors;

    void ReportGlErrors() {
        for (GLenum e = glGetError(), guard = 0; e != GL_NO_ERROR && guard < 16; e = glGetError(), ++guard) {
            if (std::find(reportedGlErrors.begin(), reportedGlErrors.end(), e) != reportedGlErrors.end()) continue;
            // A browser's lost context reads as this error once; the platform layer reports the loss.
            constexpr GLenum kContextLostWebGl = 0x9242;
            if (kGlIsWebGl && e == kContextLostWebGl) continue;
            reportedGlErrors.push_back(e);
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", e);
            Log::Error(std::string("GL backend: OpenGL error ") + code + " while drawing a frame");
        }
    }
};

std::unique_ptr<GlBackend> GlBackend::Create(std::string& error, const std::string& programCacheDir) {
    const bool desktop = GlIsDesktop();
    const int version = GlVersion();
    if (version < (desktop ? 33 : 30)) {
        error = std::string("OpenGL ") + (desktop ? "3.3" : "ES 3.0") + " is needed, the context has " +
                std::to_string(version / 10) + "." + std::to_string(version % 10);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(desktop, programCacheDir);
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::string about = std::string("GL backend: ") + (renderer ? renderer : "unknown renderer") + ", OpenGL " +
                        (glVersion ? glVersion : "of unknown version");
    if (IsSoftwareRasterizer(renderer)) {
        impl->budget.SetTrianglesPerChunk(GlFlushBudget::kSoftwareTriangles);
        about += "; a software rasterizer, so a frame is flushed every " +
                 std::to_string(GlFlushBudget::kSoftwareTriangles) + " triangles";
    }
    Log::Detail(about);
    impl->state.Invalidate();
    impl->resources.BuildPrograms();
    impl->ui.Create();
    impl->ReportGlErrors();
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlBackend::~GlBackend() = default;

void GlBackend::DrawFrame(Engine& engine) {
    Impl& s = *impl_;
    ++framesDrawn_;
    // Whatever else ran on this context since the last frame, start from what GL really has.
    s.state.Invalidate();
    s.resources.BeginFrame();

    const int width = viewportWidth(), height = viewportHeight();
    int sceneWidth = width, sceneHeight = height;
    s.shadows.Draw(engine);
    s.scale.Begin(width, height, sceneWidth, sceneHeight);
    s.scene.Draw(engine, static_cast<float>(width) / static_cast<float>(height));
    s.scale.End();
    s.ui.Draw(engine, width, height);
    // Overlay cameras that draw over the interface, straight into the window at full size.
    glViewport(0, 0, width, height);
    s.scene.Draw(engine, static_cast<float>(width) / static_cast<float>(height), true);
    s.budget.EndFrame();
    s.ReportGlErrors();
}

void GlBackend::FramePresented() { impl_->programs.FramePresented(); }

void GlBackend::SetUiSource(std::unique_ptr<UiDrawSource> source) { impl_->ui.SetSource(std::move(source)); }
UiDrawSource* GlBackend::uiSource() const { return impl_->ui.source(); }
int GlBackend::uiDrawCalls() const { return impl_->ui.drawCalls(); }
size_t GlBackend::uiQuads() const { return impl_->ui.quads(); }
unsigned GlBackend::sceneFramebuffer() const { return impl_->scale.framebuffer(); }
size_t GlBackend::trianglesPerFlush() const { return impl_->budget.trianglesPerChunk(); }
void GlBackend::SetTrianglesPerFlush(size_t triangles) { impl_->budget.SetTrianglesPerChunk(triangles); }
int GlBackend::earlyFlushes() const { return impl_->budget.flushes(); }
int GlBackend::programsFromCache() const { return impl_->programs.loaded(); }
int GlBackend::programsCached() const { return impl_->programs.stored(); }

bool GlBackend::SaveScreenshot(const std::string& path, std::string& error) const {
    const int w = viewportWidth(), h = viewportHeight();
    // A band of rows at a time from the top, so that no copy of the whole frame is held.
    constexpr size_t kBandBytes = 256 * 1024;
    const size_t row = static_cast<size_t>(std::max(w, 1)) * 4;
    const int band = static_cast<int>(std::clamp<size_t>(kBandBytes / row, 1, static_cast<size_t>(std::max(h, 1))));
    std::vector<uint8_t> pixels(row * band), flipped(row * band);
    PngStreamWriter png;
    if (!png.Open(path, w, h, error)) return false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int top = 0; top < h; top += band) {
        const int rows = std::min(band, h - top);
        // GL counts rows from the bottom; the image file starts at the top.
        glReadPixels(0, h - top - rows, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", e);
            error = std::string("can't read the frame back (OpenGL error ") + code + ")";
            return false;
        }
        for (int y = 0; y < rows; ++y) std::copy_n(&pixels[row * (rows - 1 - y)], row, &flipped[row * y]);
        // The frame is opaque whatever alpha the blending left behind.
        for (size_t i = 3; i < row * rows; i += 4) flipped[i] = 255;
        if (!png.WriteRows(flipped.data(), rows, error)) return false;
    }
    return png.Finish(error);
}

}  // namespace engine
