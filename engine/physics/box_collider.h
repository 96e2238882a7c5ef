#pragma once
// A box collider: an oriented box of `size` around the collider's centre.
#include "engine/physics/collider.h"

namespace engine {

class BoxCollider : public Collider {
public:
    Vec3 size{1.0f};

    ColliderShape shape() const override;
    static void Reflect(TypeBuilder<BoxCollider>& b);
};

}  // namespace engine
