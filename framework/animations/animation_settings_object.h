#pragma once
// Shared animation steps: a list of groups that any number of TweenAppendSequence components
// use instead of their own (and whose first group serves as a default click animation).
//
// The components use this asset's own step records, not copies: an incremental step grows
// for every user of the asset, and keeps its growth for as long as the asset stays loaded.
// That is the only run-time change an asset of this kind sees.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"
#include "framework/animations/animation_steps.h"

namespace Kobu::Animations {

class AnimationSettingsObject final : public engine::Asset {
public:
    std::vector<AnimationsSimultanious>& AnimationsSequence() const { return _animationsSequence; }

    static void Reflect(engine::TypeBuilder<AnimationSettingsObject>& t) {
        t.Field("_animationsSequence", &AnimationSettingsObject::_animationsSequence)
            .Menu("Animations/AnimationSettings", "AnimationSettings_0");
    }

private:
    mutable std::vector<AnimationsSimultanious> _animationsSequence;
};

}  // namespace Kobu::Animations
