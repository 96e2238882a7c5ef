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
    presses_.clear();
}

// Every pointer that goes down is a new touch: the mouse is pointer 0 and each finger has its
// own id, and the window drops the mouse events the system makes from touches, so a touch
// screen never shows pointer 0.
void PickUpAbleManager::OnPointer(const engine::PointerEvent& e) {
    if (e.kind == engine::PointerEvent::Kind::Down) presses_.push_back(e.position);
}

void PickUpAbleManager::OnUpdate() {
    if (presses_.empty()) return;
    const std::vector<engine::Vec2> presses = std::move(presses_);
    presses_.clear();
    engine::Camera* camera = _camera.get();
    if (!camera) {
        engine::Log::Warning("PickUpAbleManager " + object().Path() + ": no _camera is set; nothing is picked");
        return;
    }
    const engine::Vec2 screen = input_ ? input_->screenSize() : engine::Vec2(720.0f, 1280.0f);
    for (const engine::Vec2 at : presses) {
        const ScreenRay ray = ScreenPointToRay(*camera, at, screen);
        const std::vector<engine::RaycastHit> hits =
            engine::Physics::RaycastAll(ray.origin, ray.direction, kMaxDistance, kLayerMask);
        for (const engine::RaycastHit& hit : hits) {
            if (!hit.collider) continue;
            IPickUpAbleItem* item = hit.collider->object().GetComponent<IPickUpAbleItem>();
            Temp type = Temp::None;
            if (item && item->CheckPicked(type)) OnIngredientClick.Raise(type);
        }
    }
}
