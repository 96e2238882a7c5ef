#pragma once
// One zone of a cuttable object: a trigger volume in the object's template that reports the
// tool's entry (the zone's state becomes the object's) and exit (the object's not-cut rule,
// with the tool's colour at that moment).
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "game/cutting/object_on_plate.h"

class ObjectCollider final : public engine::Component {
public:
    // Editor fields.
    std::string state;  // "Good", "Perfect" or "ReverseGood"
    engine::Handle<ObjectOnPlate> objectOnPlate;

    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;

    static void Reflect(engine::TypeBuilder<ObjectCollider>& t) {
        t.Field("state", &ObjectCollider::state).Field("objectOnPlate", &ObjectCollider::objectOnPlate);
    }

private:
    ObjectOnPlate* Owner() const;  // null, with an error, when the link is not set
};
