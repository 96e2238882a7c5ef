#include "engine/render/render_backend.h"

#include <algorithm>

namespace engine {

void RenderBackend::SetViewportSize(int width, int height) {
    viewportWidth_ = std::max(width, 1);
    viewportHeight_ = std::max(height, 1);
}

RenderService::RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()) {
    engine_.AddService(this);
}

RenderService::~RenderService() { engine_.RemoveService(this); }

void RenderService::SetBackend(std::unique_ptr<RenderBackend> backend) {
    backend_ = backend ? std::move(backend) : std::make_unique<NullBackend>();
}

void RenderService::OnRender() { backend_->DrawFrame(engine_); }

}  // namespace engine
