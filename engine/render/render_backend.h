#pragma once
// The seam between the scene's render state (cameras, renderers, materials, decals,
// particle systems) and whatever draws it. The render service hands each frame to a
// backend in the rendering phase; the null backend draws nothing, for headless runs.
#include <cstdint>
#include <memory>

#include "engine/core/engine.h"

namespace engine {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    virtual const char* name() const = 0;
    // Draws the engine's scenes as they stand after this frame's updates and tweens.
    virtual void DrawFrame(Engine& engine) = 0;

    // The size in pixels of the surface drawn into (a window's drawable, which is larger than
    // the window on high-density screens). The host sets it at start and on every resize;
    // cameras take their aspect ratio from it. Sizes below one pixel are raised to one.
    void SetViewportSize(int width, int height);
    int viewportWidth() const { return viewportWidth_; }
    int viewportHeight() const { return viewportHeight_; }

private:
    int viewportWidth_ = 1;
    int viewportHeight_ = 1;
};

// Headless: nothing is drawn, the scene's render state stays readable by tests and tools.
class NullBackend final : public RenderBackend {
public:
    const char* name() const override { return "null"; }
    void DrawFrame(Engine&) override { ++framesDrawn_; }
    int64_t framesDrawn() const { return framesDrawn_; }

private:
    int64_t framesDrawn_ = 0;
};

// Plugs a backend into the rendering phase of an engine's frames while it lives.
class RenderService final : public EngineService {
public:
    RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend);
    ~RenderService() override;
    RenderService(const RenderService&) = delete;
    RenderService& operator=(const RenderService&) = delete;

    RenderBackend& backend() { return *backend_; }
    // Swaps the backend (a window host puts the drawing one in once its context exists);
    // null puts the null backend back. The old backend is destroyed here, so a backend that
    // holds GPU objects must be swapped out while its context is still current.
    void SetBackend(std::unique_ptr<RenderBackend> backend);
    void OnRender() override;

private:
    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
};

}  // namespace engine
