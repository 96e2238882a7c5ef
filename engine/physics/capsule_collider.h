#pragma once
// A capsule collider: a cylinder with two half-sphere caps along one local axis. `height` runs
// end to end, caps included; a height below twice the radius makes a sphere. The radius scales
// with the larger of the two other axes' scales.
#include "engine/physics/collider.h"

namespace engine {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;  // 0 x, 1 y, 2 z; any other value is reported and taken as 1

    ColliderShape shape() const override;
    static void Reflect(TypeBuilder<CapsuleCollider>& b);

protected:
    void OnValidate() override;
};

}  // namespace engine
