/*
 * Describes a sphere to the physics code by kind and unscaled radius, and reflects that radius
 * after the shared collider fields.
 */
#include "engine/physics/sphere_collider.h"

namespace engine {

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius;
    return s;
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& b) {
    ReflectCollider(b);
    b.Field("radius", &SphereCollider::radius);
}

}  // namespace engine
