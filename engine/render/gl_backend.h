#pragma once
// The OpenGL 3.3 core backend (it keeps to what OpenGL ES 3.0 also has). Each frame it draws
// every camera (base cameras by depth, each followed by the overlay cameras on its stack)
// with the mesh renderers and decals of the active and persistent scenes.
//
// What a camera draws, and in which order, is worked out without GL (draw_list.h). The frame
// is drawn by passes in order: the key light's shadow map (gl_shadow_pass), the scene
// (gl_scene_pass, lit by gl_lit_shader, with each
// camera's particles from gl_particle_pass), the render-scale blit (gl_scale_pass), then the
// interface at full resolution (gl_ui_pass); they share the GPU objects (gl_resources) and the
// cached GL state (gl_state). On a software rasterizer the frame goes to the driver in chunks
// (gl_flush_budget), and linked programs can be kept between runs (gl_program_cache).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/render_backend.h"
#include "engine/render/ui_draw_data.h"

namespace engine {

class GlBackend final : public RenderBackend {
public:
    // Needs a current OpenGL 3.3 core (or ES 3.0) context on this thread, which must stay
    // current for every call, destruction included. Null, with `error` set, when the context
    // is older or the backend's shaders can't be built at all. Linked programs are kept in
    // `programCacheDir` for the next start (gl_program_cache.h); empty: compiled every time.
    static std::unique_ptr<GlBackend> Create(std::string& error, const std::string& programCacheDir = "");
    ~GlBackend() override;
    GlBackend(const GlBackend&) = delete;
    GlBackend& operator=(const GlBackend&) = delete;

    const char* name() const override { return "gl"; }
    void DrawFrame(Engine& engine) override;
    // The frame drawn last has been handed to the screen (after the buffer swap): the driver
    // has run the programs it took from the cache without coming down (gl_program_cache.h).
    void FramePresented();

    // Writes what the last frame drew (the whole surface, before the buffers are swapped)
    // to a PNG file. False, with `error` set, when it can't.
    bool SaveScreenshot(const std::string& path, std::string& error) const;

    int64_t framesDrawn() const { return framesDrawn_; }
    // The GL framebuffer the last frame's scene was drawn into: 0 for the window's own (render
    // scale 1), else the offscreen render-scale target.
    unsigned sceneFramebuffer() const;

    // A frame's triangles are handed to the driver in chunks of this many (gl_flush_budget.h):
    // GlFlushBudget::kSoftwareTriangles on a software rasterizer, else 0 (the whole frame at
    // once). The picture is the same either way.
    size_t trianglesPerFlush() const;
    void SetTrianglesPerFlush(size_t triangles);
    // The chunks the last frame flushed before its end.
    int earlyFlushes() const;
    // Programs made from the program cache, and programs stored into it, since Create.
    int programsFromCache() const;
    int programsCached() const;

    // Where the interface drawn over the scene comes from (engine/ui's draw list); none:
    // only the scene is drawn.
    void SetUiSource(std::unique_ptr<UiDrawSource> source);
    UiDrawSource* uiSource() const;
    // The interface's draw calls and quads in the last frame.
    int uiDrawCalls() const;
    size_t uiQuads() const;

private:
    struct Impl;
    explicit GlBackend(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> impl_;
    int64_t framesDrawn_ = 0;
};

}  // namespace engine
