#include "game/physics/force_field.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

void ForceField::OnStart() { _transform = &transform(); }

void ForceField::OnTriggerEnter(engine::Collider& other) { Pull(other); }
void ForceField::OnTriggerStay(engine::Collider& other) { Pull(other); }

void ForceField::Pull(engine::Collider& other) {
    engine::RigidBody* body = other.attachedRigidbody();
    if (!body) {
        // Reported once: a collider without a body would otherwise report on every step.
        if (!reportedMissingBody_)
            engine::Log::Error("ForceField " + object().Path() + ": " + other.object().Path() +
                               " has no rigid body; the field moves only rigid bodies");
        reportedMissingBody_ = true;
        return;
    }
    // A notification can come before this field's first start when it was made during a step.
    const engine::Transform& field = _transform ? *_transform : transform();
    const engine::Vec3 d = field.position() - other.transform().position();
    const engine::Vec3 horizontal(d.x, 0.0f, d.z);
    body->velocity = engine::Vec3(0.0f, body->velocity.y, 0.0f);
    body->AddForce(horizontal * _force * engine::Time::fixedDeltaTime(), engine::ForceMode::Impulse);
}
