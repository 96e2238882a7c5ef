#include "engine/physics/collider.h"

#include "engine/core/object.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {
uint64_t NextColliderId() {
    static uint64_t next = 1;
    return next++;
}
}  // namespace

Collider::Collider() : id_(NextColliderId()) {}

// Colliders normally leave physics in OnDisable; this covers objects freed without their
// lifecycle (an engine torn down), and sends nothing.
Collider::~Collider() { PhysicsWorld::ColliderDisabled(*this, false); }

RigidBody* Collider::attachedRigidbody() const {
    for (const Object* o = &object(); o; o = o->parent())
        if (RigidBody* rb = o->GetComponent<RigidBody>(); rb && rb->enabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() { PhysicsWorld::ColliderEnabled(*this); }
void Collider::OnDisable() { PhysicsWorld::ColliderDisabled(*this, true); }
void Collider::OnDestroy() { PhysicsWorld::ColliderDisabled(*this, true); }

}  // namespace engine
