#include "game/physics/pick_able_ingredient.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

bool PickAbleIngredient::PickUp() {
    IPickUpAbleItem::PickUp();
    if (Kobu::Animations::TweenAppendSequence* anim = _animator.get())
        anim->PlayAnim(0);
    else
        engine::Log::Warning("PickAbleIngredient " + object().Path() + ": no _animator is set; nothing plays");
    return true;
}
