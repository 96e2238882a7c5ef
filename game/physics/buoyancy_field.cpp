#include "game/physics/buoyancy_field.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {
constexpr float kTimeAfterExit = 0.1f;
constexpr float kExitVelocityDivisor = 3.0f;
}  // namespace

void BuoyancyFIeld::OnTriggerEnter(engine::Collider& other) { Lift(other); }
void BuoyancyFIeld::OnTriggerStay(engine::Collider& other) { Lift(other); }

void BuoyancyFIeld::OnTriggerExit(engine::Collider& other) {
    _time = kTimeAfterExit;
    if (engine::RigidBody* body = BodyOf(other)) body->velocity /= kExitVelocityDivisor;
}

void BuoyancyFIeld::Lift(engine::Collider& other) {
    const float dt = engine::Time::fixedDeltaTime();
    _time += dt / 3.0f;
    engine::RigidBody* body = BodyOf(other);
    if (!body) return;
    const float gravityY = engine::Physics::gravity().y;
    body->AddForce(_buoyancyVector * std::exp(_time) * (_buoyancyForce - gravityY), engine::ForceMode::Acceleration);
}

engine::RigidBody* BuoyancyFIeld::BodyOf(engine::Collider& other) {
    engine::RigidBody* body = other.attachedRigidbody();
    if (!body && !reportedMissingBody_) {
        // Reported once: a collider without a body would otherwise report on every step.
        engine::Log::Error("BuoyancyFIeld " + object().Path() + ": " + other.object().Path() +
                           " has no rigid body; the field moves only rigid bodies");
        reportedMissingBody_ = true;
    }
    return body;
}
