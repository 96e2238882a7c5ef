#include "engine/tween/value_tweens.h"

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"

namespace engine::tween {

namespace {

template <class T>
Tween Accessor(std::function<T()> getter, std::function<void(T)> setter, const Vec4& end, float duration,
               TweenShape shape = TweenShape::To, int vibrato = 10, float elasticity = 1.0f) {
    if (!getter || !setter) {
        TweenLog::Error("tween: a tween needs both a getter and a setter; the tween was not made");
        return {};
    }
    TweenRequest request;
    request.accessor = TweenAccessorOf<T>{std::move(getter), std::move(setter)};
    request.end = end;
    request.duration = duration;
    request.shape = shape;
    request.vibrato = vibrato;
    request.elasticity = elasticity;
    return MakeTween(std::move(request));
}

}  // namespace

Tween To(std::function<float()> getter, std::function<void(float)> setter, float to, float duration) {
    return Accessor(std::move(getter), std::move(setter), Vec4(to, 0, 0, 0), duration);
}
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 to, float duration) {
    return Accessor(std::move(getter), std::move(setter), Vec4(to, 0, 0), duration);
}
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 to, float duration) {
    return Accessor(std::move(getter), std::move(setter), Vec4(to, 0), duration);
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color to, float duration) {
    return Accessor(std::move(getter), std::move(setter), Vec4(to.r, to.g, to.b, to.a), duration);
}

Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, const Vec3& punch, float duration,
            int vibrato, float elasticity) {
    CheckPunch(vibrato, elasticity);
    return Accessor(std::move(getter), std::move(setter), Vec4(punch, 0), duration, TweenShape::Punch, vibrato,
                    elasticity);
}

}  // namespace engine::tween
