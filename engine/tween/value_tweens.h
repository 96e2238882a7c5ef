#pragma once
// Tweens of any value reached through a getter and a setter.
//
// The tween calls the getter once, when it starts, and the setter at every update. It has no
// target of its own: give it one with SetTarget (the object or component that owns the value)
// so that it stops when that owner is destroyed and KillAll finds it.
//
//   engine::tween::To([this] { return alpha; }, [this](float a) { alpha = a; }, 0.0f, 0.3f)
//       .SetTarget(this);
#include <functional>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine::tween {

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration);

// A punch (see transform_tweens.h) of a vector value.
Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, const Vec3& punch, float duration,
            int vibrato = 10, float elasticity = 1.0f);

}  // namespace engine::tween
