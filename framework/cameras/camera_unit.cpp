#include "framework/cameras/camera_unit.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween_system.h"
#include "framework/cameras/cameras_manager.h"

namespace Kobu::Visual::Cameras {

void CameraUnit::Reflect(engine::TypeBuilder<CameraUnit>& t) {
    t.Field("_defaultTransformPivot", &CameraUnit::_defaultTransformPivot).Field("_cameraType", &CameraUnit::_cameraType);
}

int32_t CameraUnit::NameHash(const std::string& name) {
    // FNV-1a, 32 bits.
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

void CameraUnit::OnCreate() {
    Id = NameHash(object().name);
    _transform = &transform();
    CameraComponent = object().GetComponentInChildren<engine::Camera>(true);
    if (CamerasManager* m = CamerasManager::Instance()) {
        m->AddCameraUnit(this);
        return;
    }
    // Units register only on creation: one made before the manager is never found by id or type.
    engine::Log::Warning("CameraUnit " + object().Path() +
                         ": created before the CamerasManager, so it is not registered (put the manager first in the scene)");
}

void CameraUnit::OnValidate() { Id = NameHash(object().name); }

void CameraUnit::MoveCameraToTransform(engine::Transform& target, float time) {
    engine::tween::KillAll(*_transform);
    engine::tween::Move(*_transform, target.position(), time);
    engine::tween::Rotate(*_transform, target.eulerAngles(), time, engine::RotateMode::Fast);
}

void CameraUnit::MoveCameraToTransform(engine::Transform& target, const CameraAnimSettings& s) {
    engine::tween::KillAll(*_transform);
    engine::tween::Move(*_transform, target.position(), s.moveTime).SetEase(s.moveEase);
    if (s.hasRotationData)
        engine::tween::Rotate(*_transform, target.eulerAngles(), s.rotationTime, engine::RotateMode::Fast)
            .SetEase(s.rotationEase);
}

void CameraUnit::ResetTransform() {
    engine::Object* pivot = _defaultTransformPivot.get();
    if (!pivot || pivot->IsDestroyPending()) return;
    engine::tween::KillAll(*_transform);
    _transform->SetPosition(pivot->transform().position());
    _transform->SetRotation(pivot->transform().rotation());
}

}  // namespace Kobu::Visual::Cameras
