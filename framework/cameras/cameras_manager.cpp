#include "framework/cameras/cameras_manager.h"

namespace Kobu::Visual::Cameras {

CameraUnit* CamerasManager::GetCameraById(int32_t id) const {
    for (const auto& h : _cameras)
        if (CameraUnit* u = h.get(); u && u->Id == id) return u;
    return nullptr;
}

CameraUnit* CamerasManager::GetCameraByType(CameraTypes type) const {
    for (const auto& h : _cameras)
        if (CameraUnit* u = h.get(); u && u->CameraType() == type) return u;
    return nullptr;
}

}  // namespace Kobu::Visual::Cameras
