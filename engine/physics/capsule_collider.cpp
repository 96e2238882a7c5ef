/*
 * Turns the capsule's fields into a shape description and reflects them. shape() copies the values
 * as they stand; only OnValidate corrects the direction.
 */
#include "engine/physics/capsule_collider.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

ColliderShape CapsuleCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
    return s;
}

void CapsuleCollider::OnValidate() {
    // A direction of 3 is reported and becomes 1, the y axis. A value written later stays as
    // written until OnValidate runs again.
    if (direction < 0 || direction > 2) {
        Log::Warning("CapsuleCollider on '" + object().Path() + "': direction must be 0, 1 or 2, got " +
                     std::to_string(direction) + "; using 1");
        direction = 1;
    }
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& b) {
    ReflectCollider(b);
    b.Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
