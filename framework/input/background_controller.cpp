#include "framework/input/background_controller.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"

namespace Kobu::InputSystem {

void BackgroundController::Reflect(engine::TypeBuilder<BackgroundController>& t) {
    t.Field("renderer", &BackgroundController::renderer)
        .Field("collider", &BackgroundController::collider)
        .Field("camera", &BackgroundController::camera)
        .Method("AdjustBackground", &BackgroundController::AdjustBackground);
}

void BackgroundController::FindReferences() {
    renderer = object().GetComponent<engine::MeshRenderer>();
    collider = object().GetComponent<engine::BoxCollider>();
    camera = object().GetComponentInParent<engine::Camera>();
}

void BackgroundController::OnValidate() { FindReferences(); }

void BackgroundController::OnCreate() {
    if (!renderer && !collider && !camera) FindReferences();
    AdjustBackground();
}

float BackgroundController::Aspect() const {
    const engine::Vec2 s = engine::UiScreenSize();
    return s.x / s.y;
}

void BackgroundController::AdjustBackground() {
    const float height = CalculateHeight();
    if (!camera) return;  // no view to fill: sizes stay as they are
    AdjustRenderer(height);
    AdjustCollider(height);
}

float BackgroundController::CalculateHeight() {
    const engine::Camera* cam = camera.get();
    if (!cam) return 0.0f;
    engine::Transform& t = transform();
    t.localPosition = {0.0f, 0.0f, cam->farClipPlane - 1.0f};
    return 2.0f * std::tan(cam->fieldOfView * 0.017453292f * 0.5f) * t.localPosition.z;
}

void BackgroundController::AdjustRenderer(float height) {
    if (!renderer) return;
    engine::Vec3& s = transform().localScale;
    s.x = Aspect() * height;
    s.y = height;
}

void BackgroundController::AdjustCollider(float height) {
    engine::BoxCollider* box = collider.get();
    if (!box) return;
    // The box is sized in the object's units: the scale a picture got is divided out, so
    // that the box covers the view whatever the drawn size.
    const engine::Vec3& s = transform().localScale;
    box->size.x = Aspect() * height / (s.x != 0.0f ? s.x : 1.0f);
    box->size.y = height / (s.y != 0.0f ? s.y : 1.0f);
}

}  // namespace Kobu::InputSystem
