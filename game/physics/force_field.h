#pragma once
// A trigger volume that draws bodies horizontally towards its vertical centre line. On entry
// and on every physics step inside, a body's horizontal velocity is cancelled and it gets an
// impulse towards the line, proportional to its horizontal distance from it; its vertical
// motion is left alone. Every collider that reaches the field needs a rigid body.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class ForceField final : public engine::Component {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerStay(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ForceField>& t) { t.Field("_force", &ForceField::_force); }

protected:
    void OnStart() override;

private:
    void Pull(engine::Collider& other);

    float _force = 0.0f;                       // strength of the pull
    engine::Transform* _transform = nullptr;  // the field's own, taken on start
    bool reportedMissingBody_ = false;
};
