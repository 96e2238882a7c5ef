#include "game/cutting/camera_movement.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace {
// Positions closer than this count as equal when deciding that the glide is over.
constexpr float kArrivalDistance = 0.00001f;
}  // namespace

void CameraMovement::OnCreate() {
    if (!(speedDeceleration > 0.0f))
        engine::Log::Error("CameraMovement " + object().Path() +
                           ": speedDeceleration must be greater than 0; the speed drops to its floor at once");
    engine::Transform& t = transform();
    startPos = t.position();
    t.SetPosition(engine::Vec3(startPos.x, startPos.y, startPos.z - zStartOffset));
}

void CameraMovement::OnUpdate() {
    const float dt = engine::Time::deltaTime();
    engine::Transform& t = transform();

    // The move uses the speed from before this frame's decrease.
    const engine::Vec3 position = t.position();
    const engine::Vec3 toTarget = startPos - position;
    const float remaining = glm::length(toTarget);
    const float maxStep = speed > 0.0f ? speed * dt : 0.0f;  // a negative speed never pushes away
    const engine::Vec3 next = remaining <= maxStep ? startPos : position + toTarget * (maxStep / remaining);
    t.SetPosition(next);

    // One frame may take the speed below the floor; the next one raises it back.
    if (speed > minSpeed)
        speed = speedDeceleration > 0.0f ? speed - dt / speedDeceleration : minSpeed;
    else
        speed = minSpeed;

    // A last step can stop a hair short of the target; the glide still ends exactly on it.
    const engine::Vec3 left = next - startPos;
    if (glm::dot(left, left) < kArrivalDistance * kArrivalDistance) {
        if (next != startPos) t.SetPosition(startPos);
        SetEnabled(false);
    }
}
