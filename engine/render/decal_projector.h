#pragma once
// Projects a material onto the surfaces inside a box in front of its object (the boards'
// lines).
//
// The rule for its renderer: a projector has a renderer while it is enabled on an object
// active in the hierarchy, and none otherwise. The renderer is made the first time it is
// needed in that state (when the projector is enabled, or when renderer() is asked for
// earlier in the same frame, before the projector's own creation steps ran) and keeps its
// material and sorting order while the projector is switched off and on again. So a
// board whose line object was activated before the board's start finds a renderer at its
// start, and a board whose line object stayed inactive finds none.
#include <memory>

#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"

namespace engine {

class DecalProjector;

// What draws a projector: its own material instance (a copy of the projector's material)
// and a sorting order among the decals.
class DecalRenderer {
public:
    explicit DecalRenderer(const DecalProjector& projector);
    DecalRenderer(const DecalRenderer&) = delete;
    DecalRenderer& operator=(const DecalRenderer&) = delete;

    Material* material() { return &material_; }
    const Material* material() const { return &material_; }
    const DecalProjector& projector() const { return projector_; }

    int sortingOrder = 0;

private:
    const DecalProjector& projector_;
    Material material_;
};

class DecalProjector final : public Component {
public:
    AssetRef<Material> material;
    Vec3 size{1.0f, 1.0f, 1.0f};   // the projection box, in the object's local units
    Vec3 pivot{0.0f, 0.0f, 0.5f};  // the box's centre relative to the object
    float fadeFactor = 1.0f;       // opacity of the whole decal, 0..1

    // The renderer while the projector is active and enabled, else null (see above).
    DecalRenderer* renderer();
    const DecalRenderer* renderer() const;

    static void Reflect(TypeBuilder<DecalProjector>& b);

protected:
    void OnEnable() override;

private:
    std::unique_ptr<DecalRenderer> renderer_;
};

}  // namespace engine
