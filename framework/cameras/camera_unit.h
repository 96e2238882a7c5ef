#pragma once
// A camera rig that registers itself with the scene's CamerasManager on creation. It has an id
// (a hash of its object's name) and a type, glides to another transform by tweens, or snaps
// back to its default pivot.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "engine/tween/ease.h"
#include "engine/ui/enum_names.h"

namespace Kobu::Visual::Cameras {

enum class CameraTypes : int { mainCamera = 0, other = 1 };

struct CameraAnimSettings {
    float moveTime = 0;
    float rotationTime = 0;
    engine::Ease moveEase = engine::Ease::Unset;
    engine::Ease rotationEase = engine::Ease::Unset;
    bool hasRotationData = false;
};

class CameraUnit final : public engine::Component {
public:
    void MoveCameraToTransform(engine::Transform& target, float time);
    void MoveCameraToTransform(engine::Transform& target, const CameraAnimSettings& animSettings);
    void ResetTransform();
    // The pivot is editor data; rigs built by code set it here.
    void SetDefaultPivot(engine::Object* pivot) { _defaultTransformPivot.Reset(pivot); }

    CameraTypes CameraType() const { return _cameraType; }
    engine::Camera* CameraComponent = nullptr;
    int32_t Id = 0;

    // Stable within a run and equal for equal names.
    static int32_t NameHash(const std::string& name);

    static void Reflect(engine::TypeBuilder<CameraUnit>& t);

protected:
    void OnCreate() override;
    void OnValidate() override;

private:
    engine::Transform* _transform = nullptr;
    engine::Handle<engine::Object> _defaultTransformPivot;
    CameraTypes _cameraType = CameraTypes::other;
};

}  // namespace Kobu::Visual::Cameras

namespace engine {
ENGINE_NAMED_ENUM_CODEC(Kobu::Visual::Cameras::CameraTypes, "mainCamera", "other");
}
