#pragma once
// The base of pick-up items: scene components that a PickUpAbleManager picks when a press's ray
// passes through their collider. The base item writes "Picked Up" to the log and counts as
// picked; derived items add what a pick does. Items keep no picked state: every press that
// reaches one picks it again.
#include "engine/core/component.h"

// What a pick found.
enum class Temp : int { None = 0, Something = 1 };

class IPickUpAbleItem : public engine::Component {
public:
    // Logs "Picked Up"; true.
    virtual bool PickUp();
    // Runs PickUp(); `type` is Something when it returned true, None otherwise.
    virtual bool CheckPicked(Temp& type);
};
