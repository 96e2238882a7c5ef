#include "game/physics/pick_up_able_manager.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

ScreenRay ScreenPointToRay(const engine::Camera& camera, engine::Vec2 screenPoint, engine::Vec2 screenSize) {
    const engine::Transform& t = camera.transform();
    const float w = screenSize.x > 0 ? screenSize.x : 1.0f;
    const float h = screenSize.y > 0 ? screenSize.y : 1.0f;
    const float nx = 2.0f * screenPoint.x / w - 1.0f;
    const float ny = 2.0f * screenPoint.y / h - 1.0f;
    const float aspect = w / h;
    // Cameras look along their local +z, with +x to the right and +y up on screen.
    if (camera.orthographic) {
        const float half = camera.orthographicSize;
        const engine::Vec3 local(nx * half * aspect, ny * half, 0.0f);
        return {t.position() + t.rotation() * local, t.forward()};
    }
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    const engine::Vec3 local(nx * tanHalf * aspect, ny * tanHalf, 1.0f);
    return {t.position(), glm::normalize(t.rotation() * local)};
}

void PickUpAbleManager::OnEnable() {
    input_ = engine::InputSystem::Current();
    if (input_) subscription_ = input_->OnPointer.Add(this, &PickUpAbleManager::OnPointer);
}

void PickUpAbleManager::OnDisable() {
    if (input_ && subscription_) input_->OnPointer.Remove(subscription_);
    subscription_ = 0;
    input_ = nullptr;
    pressed_ = false;
}

void PickUpAbleManager::OnPointer(const engine::PointerEvent& e) {
    if (e.kind == engine::PointerEvent::Kind::Down && e.pointerId == 0) {
        pressed_ = true;
        pressPosition_ = e.position;
    }
}

void PickUpAbleManager::OnUpdate() {
    if (!pressed_) return;
    pressed_ = false;
    engine::Camera* camera = _camera.get();
    if (!camera) {
        engine::Log::Warning("PickUpAbleManager " + object().Path() + ": no _camera is set; nothing is picked");
        return;
    }
    const engine::Vec2 screen = input_ ? input_->screenSize() : engine::Vec2(720.0f, 1280.0f);
    const ScreenRay ray = ScreenPointToRay(*camera, pressPosition_, screen);
    const std::vector<engine::RaycastHit> hits =
        engine::Physics::RaycastAll(ray.origin, ray.direction, kMaxDistance, kLayerMask);
    for (const engine::RaycastHit& hit : hits) {
        if (!hit.collider) continue;
        IPickUpAbleItem* item = hit.collider->object().GetComponent<IPickUpAbleItem>();
        Temp type = Temp::None;
        if (item && item->CheckPicked(type)) OnIngredientClick.Raise(type);
    }
}
