#include "game/physics/i_pick_up_able_item.h"

#include "engine/core/log.h"

bool IPickUpAbleItem::PickUp() {
    engine::Log::Info("Picked Up");
    return true;
}

bool IPickUpAbleItem::CheckPicked(Temp& type) {
    const bool picked = PickUp();
    type = picked ? Temp::Something : Temp::None;
    return picked;
}
