#pragma once
// Tweens of a transform. Each one targets the transform's object: it stops silently when the
// object is destroyed, and tween::KillAll(transform) stops it.
//
//   engine::tween::Move(camera, pivot.position(), 0.6f).SetEase(engine::Ease::InOutSine);
//   engine::tween::PunchScale(knife, engine::Vec3(-0.15f), 0.15f);
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine::tween {

enum class Axis { X = 0, Y = 1, Z = 2 };

// Position in world space, and in the parent's space.
Tween Move(Transform& transform, const Vec3& to, float duration);
Tween MoveLocal(Transform& transform, const Vec3& to, float duration);
// One coordinate only; the others stay free for other tweens.
Tween MoveAxis(Transform& transform, Axis axis, float to, float duration);
Tween MoveLocalAxis(Transform& transform, Axis axis, float to, float duration);

// Rotation to Euler angles in degrees, in world space and in the parent's space.
Tween Rotate(Transform& transform, const Vec3& eulerDegrees, float duration, RotateMode mode = RotateMode::Fast);
Tween RotateLocal(Transform& transform, const Vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);

// Local scale.
Tween Scale(Transform& transform, const Vec3& to, float duration);
Tween Scale(Transform& transform, float uniform, float duration);
Tween ScaleAxis(Transform& transform, Axis axis, float to, float duration);

// Punches: the value swings towards start + punch and back, `vibrato` times over the duration,
// each swing smaller than the one before; `elasticity` (0..1) is how far a swing goes back past
// the start (0: never past it, 1: as far as the punch). At the end the value is exactly the
// start value. Local position, local scale, and local rotation (the punch in Euler degrees).
Tween PunchPosition(Transform& transform, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchScale(Transform& transform, const Vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween PunchRotation(Transform& transform, const Vec3& punchDegrees, float duration, int vibrato = 10,
                    float elasticity = 1.0f);

}  // namespace engine::tween
