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
    void OnRender() override;

private:
    Engine& engine_;
    std::unique_ptr<RenderBackend> backend_;
};

}  // namespace engine
