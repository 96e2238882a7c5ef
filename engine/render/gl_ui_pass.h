#pragma once
// The interface, drawn after the scene and after the render-scale blit, at the window's
// full resolution: one draw call per batch of the UI draw data, premultiplied alpha, no
// depth.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/gl_api.h"

#include "engine/render/gl_resources.h"
#include "engine/render/gl_state.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_data.h"

namespace engine {

class GlUiPass {
public:
    GlUiPass(GlState& state, GlResources& resources) : state_(state), resources_(resources) {}
    ~GlUiPass();
    GlUiPass(const GlUiPass&) = delete;
    GlUiPass& operator=(const GlUiPass&) = delete;

    // Builds the program and buffers; false (said once) when the program can't be built,
    // and the interface is then not drawn.
    bool Create();
    // The interface program's stages (without the version line).
    static const char* VertexStage();
    static const char* FragmentStage();
    void SetSource(std::unique_ptr<UiDrawSource> source) { source_ = std::move(source); }
    UiDrawSource* source() const { return source_.get(); }

    // Draws into the window's framebuffer, which is bound, of this size in pixels.
    void Draw(Engine& engine, int width, int height);

    // Draw calls and quads of the last frame.
    int drawCalls() const { return drawCalls_; }
    size_t quads() const { return quads_; }

private:
    GlState& state_;
    GlResources& resources_;
    std::unique_ptr<UiDrawSource> source_;
    GLuint program_ = 0, vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    GLint screen_ = -1, texture_ = -1;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0;  // in quads
    Texture white_{1, 1, {255, 255, 255, 255}};
    std::vector<uint32_t> indices_;
    int drawCalls_ = 0;
    size_t quads_ = 0;
};

}  // namespace engine
