#pragma once
// The registry of camera rigs: units register on creation and stay listed; lookups return the
// first registered match.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/cameras/camera_unit.h"
#include "framework/singleton/behaviour_singleton.h"

namespace Kobu::Visual::Cameras {

class CamerasManager final : public Kobu::BehaviourSingleton<CamerasManager> {
public:
    void AddCameraUnit(CameraUnit* cameraUnit) { _cameras.emplace_back(cameraUnit); }
    // Destroyed units stay listed but are never returned.
    CameraUnit* GetCameraById(int32_t id) const;
    CameraUnit* GetCameraByType(CameraTypes type) const;
    size_t count() const { return _cameras.size(); }

    static void Reflect(engine::TypeBuilder<CamerasManager>&) {}

private:
    std::vector<engine::Handle<CameraUnit>> _cameras;
};

}  // namespace Kobu::Visual::Cameras
