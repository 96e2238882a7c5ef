/*
 * Ties a rigid body's lifetime to the physics world and gathers the forces asked of it between
 * steps. Enabling registers the body; disabling, destroying and destructing all report it as
 * disabled.
 */
#include "engine/physics/rigid_body.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/physics_world.h"

namespace engine {

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() { PhysicsWorld::BodyDisabled(*this); }

void RigidBody::AddForce(const Vec3& v, ForceMode mode) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        Log::Error("RigidBody.AddForce on '" + object().Path() + "': the vector must be finite");
        return;
    }
    // The sums stay apart because each scales differently with mass and step length; two Force
    // calls of 3 and 5 along x leave 8 pending.
    switch (mode) {
        case ForceMode::Force: pendingForce_ += v; break;
        case ForceMode::Acceleration: pendingAcceleration_ += v; break;
        case ForceMode::Impulse: pendingImpulse_ += v; break;
        case ForceMode::VelocityChange: pendingVelocityChange_ += v; break;
    }
}

void RigidBody::OnEnable() { PhysicsWorld::BodyEnabled(*this); }

void RigidBody::OnDisable() {
    PhysicsWorld::BodyDisabled(*this);
    // Without this, forces added before the body was disabled would still be pending when it is
    // enabled again.
    pendingForce_ = pendingAcceleration_ = pendingImpulse_ = pendingVelocityChange_ = Vec3(0.0f);
}

void RigidBody::OnDestroy() { PhysicsWorld::BodyDisabled(*this); }

void RigidBody::Reflect(TypeBuilder<RigidBody>& b) {
    b.Field("mass", &RigidBody::mass)
        .Field("drag", &RigidBody::drag)
        .Field("angularDrag", &RigidBody::angularDrag)
        .Field("useGravity", &RigidBody::useGravity)
        .Field("isKinematic", &RigidBody::isKinematic);
}

}  // namespace engine
