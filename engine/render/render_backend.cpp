#include "engine/render/render_backend.h"

namespace engine {

RenderService::RenderService(Engine& engine, std::unique_ptr<RenderBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullBackend>()) {
    engine_.AddService(this);
}

RenderService::~RenderService() { engine_.RemoveService(this); }

void RenderService::OnRender() { backend_->DrawFrame(engine_); }

}  // namespace engine
