#include "engine/render/decal_projector.h"

#include "engine/core/object.h"

namespace engine {

DecalRenderer::DecalRenderer(const DecalProjector& projector) : projector_(projector) {
    if (projector.material) material_ = *projector.material;
    material_.MarkAsInstance();
}

DecalRenderer* DecalProjector::renderer() {
    if (!isActiveAndEnabled()) return nullptr;
    if (!renderer_) renderer_ = std::make_unique<DecalRenderer>(*this);
    return renderer_.get();
}

const DecalRenderer* DecalProjector::renderer() const {
    return isActiveAndEnabled() ? renderer_.get() : nullptr;
}

void DecalProjector::OnEnable() { renderer(); }

void DecalProjector::Reflect(TypeBuilder<DecalProjector>& b) {
    b.Field("material", &DecalProjector::material)
        .Field("size", &DecalProjector::size)
        .Field("pivot", &DecalProjector::pivot)
        .Field("fadeFactor", &DecalProjector::fadeFactor);
}

}  // namespace engine
