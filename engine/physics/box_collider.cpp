/*
 * Reports the box's unscaled edge lengths as its shape and adds them to the reflected collider
 * fields.
 */
#include "engine/physics/box_collider.h"

namespace engine {

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size;
    return s;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& b) {
    ReflectCollider(b);
    b.Field("size", &BoxCollider::size);
}

}  // namespace engine
