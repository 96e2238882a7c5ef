#include "engine/tween/transform_tweens.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"

namespace engine {

// A vibrato below 1 or an elasticity outside 0..1 is a caller's mistake that is reported and
// corrected rather than left to produce nonsense.
void CheckPunch(int& vibrato, float& elasticity) {
    if (vibrato < 1) {
        TweenLog::Warning("tween: a punch's vibrato must be 1 or more; using 1");
        vibrato = 1;
    }
    if (!(elasticity >= 0.0f && elasticity <= 1.0f)) {
        TweenLog::Warning("tween: a punch's elasticity must be between 0 and 1; clamped");
        elasticity = std::isnan(elasticity) ? 1.0f : std::clamp(elasticity, 0.0f, 1.0f);
    }
}

namespace tween {
namespace {

TweenRequest On(Transform& t, TweenProperty property, float duration) {
    TweenRequest request;
    request.property = property;
    request.transform = &t;
    request.guard = &t.object();
    request.duration = duration;
    return request;
}

Tween Vector(Transform& t, TweenProperty property, const Vec3& to, float duration) {
    TweenRequest request = On(t, property, duration);
    request.end = Vec4(to, 0.0f);
    return MakeTween(std::move(request));
}

Tween OneAxis(Transform& t, TweenProperty property, Axis axis, float to, float duration) {
    TweenRequest request = On(t, property, duration);
    request.axis = std::clamp(static_cast<int>(axis), 0, 2);
    request.end = Vec4(to, 0.0f, 0.0f, 0.0f);
    return MakeTween(std::move(request));
}

Tween Rotation(Transform& t, TweenProperty property, const Vec3& euler, float duration, RotateMode mode) {
    TweenRequest request = On(t, property, duration);
    request.rotateMode = mode;
    request.end = Vec4(euler, 0.0f);
    return MakeTween(std::move(request));
}

}  // namespace

namespace {
Tween PunchOf(Transform& t, TweenProperty property, const Vec3& punch, float duration, int vibrato, float elasticity) {
    CheckPunch(vibrato, elasticity);
    TweenRequest request = On(t, property, duration);
    request.shape = TweenShape::Punch;
    request.end = Vec4(punch, 0.0f);
    request.vibrato = vibrato;
    request.elasticity = elasticity;
    return MakeTween(std::move(request));
}
}  // namespace

Tween Move(Transform& t, const Vec3& to, float duration) { return Vector(t, TweenProperty::Position, to, duration); }
Tween MoveLocal(Transform& t, const Vec3& to, float duration) {
    return Vector(t, TweenProperty::LocalPosition, to, duration);
}
Tween MoveAxis(Transform& t, Axis axis, float to, float duration) {
    return OneAxis(t, TweenProperty::Position, axis, to, duration);
}
Tween MoveLocalAxis(Transform& t, Axis axis, float to, float duration) {
    return OneAxis(t, TweenProperty::LocalPosition, axis, to, duration);
}

Tween Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
    return Rotation(t, TweenProperty::Rotation, euler, duration, mode);
}
Tween RotateLocal(Transform& t, const Vec3& euler, float duration, RotateMode mode) {
    return Rotation(t, TweenProperty::LocalRotation, euler, duration, mode);
}

Tween Scale(Transform& t, const Vec3& to, float duration) { return Vector(t, TweenProperty::LocalScale, to, duration); }
Tween Scale(Transform& t, float uniform, float duration) { return Scale(t, Vec3(uniform), duration); }
Tween ScaleAxis(Transform& t, Axis axis, float to, float duration) {
    return OneAxis(t, TweenProperty::LocalScale, axis, to, duration);
}

Tween PunchPosition(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return PunchOf(t, TweenProperty::LocalPosition, punch, duration, vibrato, elasticity);
}
Tween PunchScale(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return PunchOf(t, TweenProperty::LocalScale, punch, duration, vibrato, elasticity);
}
Tween PunchRotation(Transform& t, const Vec3& punch, float duration, int vibrato, float elasticity) {
    return PunchOf(t, TweenProperty::LocalRotation, punch, duration, vibrato, elasticity);
}

}  // namespace tween
}  // namespace engine
