#pragma once
// The game's two cameras: the gameplay camera and the result camera. Each camera carries its
// own pipeline data (render type, base or overlay, and the stack of overlays drawn over it), so
// the data accessors hand out the same cameras, seen as their stacking settings.
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"
#include "framework/singleton/behaviour_singleton.h"

namespace Kobu::CameraSystem {

class CameraManager final : public Kobu::BehaviourSingleton<CameraManager> {
public:
    engine::Camera* GameplayCamera() const { return gameplayCamera.get(); }
    engine::Camera* ResultCamera() const { return resultCamera.get(); }
    engine::Camera* GameplayCameraData() const { return gameplayData.get(); }
    engine::Camera* ResultCameraData() const { return resultData.get(); }

    static void Reflect(engine::TypeBuilder<CameraManager>& t) {
        t.Field("gameplayCamera", &CameraManager::gameplayCamera)
            .Field("resultCamera", &CameraManager::resultCamera)
            .Field("gameplayData", &CameraManager::gameplayData)
            .Field("resultData", &CameraManager::resultData);
    }

private:
    engine::Handle<engine::Camera> gameplayCamera;
    engine::Handle<engine::Camera> resultCamera;
    engine::Handle<engine::Camera> gameplayData;
    engine::Handle<engine::Camera> resultData;
};

}  // namespace Kobu::CameraSystem
