#pragma once
// Lets the event system hit scene objects through the camera on the same object: a pointer
// that no interface graphic takes is cast as a ray from this camera through the pointer, and
// the nearest collider on a layer in eventMask (and in the camera's culling mask) is the
// target. Several raycasters: the cameras of higher depth are asked first.
#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

class Camera;
struct UiRaycastResult;

class PhysicsRaycaster final : public Component {
public:
    ~PhysicsRaycaster() override;
    int eventMask = -1;  // layers, one bit per layer; all by default

    // The ray through a screen point of this camera, in world space (direction unit length).
    // False without a camera.
    bool ScreenPointToRay(Vec2 screen, Vec2 screenSize, Vec3& origin, Vec3& direction) const;
    // Appends the colliders hit at the screen point, nearest first.
    void Raycast(Vec2 screen, std::vector<UiRaycastResult>& out) const;

    // Enabled raycasters on active objects, the camera of highest depth first.
    static std::vector<PhysicsRaycaster*> All();

    static void Reflect(TypeBuilder<PhysicsRaycaster>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
