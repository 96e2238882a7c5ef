#pragma once
// A sphere collider. Under a non-uniform scale it stays a sphere, sized by the largest axis.
#include "engine/physics/collider.h"

namespace engine {

class SphereCollider : public Collider {
public:
    float radius = 0.5f;

    ColliderShape shape() const override;
    static void Reflect(TypeBuilder<SphereCollider>& b);
};

}  // namespace engine
