#pragma once
// A pick-up item that plays group 0 of its declared animation (a TweenAppendSequence set in the
// editor, normally controlled by script) each time it is picked.
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/animations/tween_append_sequence.h"
#include "game/physics/i_pick_up_able_item.h"

class PickAbleIngredient final : public IPickUpAbleItem {
public:
    bool PickUp() override;

    static void Reflect(engine::TypeBuilder<PickAbleIngredient>& t) {
        t.Field("_animator", &PickAbleIngredient::_animator);
    }

private:
    engine::Handle<Kobu::Animations::TweenAppendSequence> _animator;
};
