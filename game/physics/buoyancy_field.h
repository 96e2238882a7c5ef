#pragma once
// A trigger volume that lifts bodies with an acceleration that grows the longer bodies stay
// in it: e^_time times the strength of gravity plus _buoyancyForce, along world up. _time is
// shared by every body inside and grows by a third of the physics step per body and step;
// any body leaving drops it to 0.1 and leaves with a third of its velocity. Every collider
// that reaches the field needs a rigid body.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {
class RigidBody;
}

// The type name keeps the spelling that scenes already use.
class BuoyancyFIeld final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<BuoyancyFIeld>& t) {
        t.Field("_buoyancyForce", &BuoyancyFIeld::_buoyancyForce);
    }

private:
    void Lift(engine::Collider& other);
    engine::RigidBody* BodyOf(engine::Collider& other);

    float _buoyancyForce = 0.0f;  // lift on top of the strength of gravity
    float _time = 1.5f;           // growth variable of the lift, shared by all bodies inside
    engine::Vec3 _buoyancyVector{0.0f, 1.0f, 0.0f};
    bool reportedMissingBody_ = false;
};
