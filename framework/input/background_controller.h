#pragma once
// Stretches the background it sits on over the whole view of the camera above it, at the far
// end of that camera's view, so that the picture fills the screen and its box collider covers
// the view for pointer hits through a PhysicsRaycaster. The picture is a quad mesh renderer
// of 1×1 units: its drawn size is the object's local scale; the box collider is sized so that,
// with that scale, it covers the same view. Sized once, on creation; the
// editor's "Adjust Background" command is AdjustBackground().
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

namespace engine {
class Camera;
class MeshRenderer;
class BoxCollider;
}  // namespace engine

namespace Kobu::InputSystem {

class BackgroundController final : public engine::Component {
public:
    void AdjustBackground();
    // The view's height at the background's distance (0 without a camera); moves the
    // background to the far end of the view first.
    float CalculateHeight();
    void AdjustRenderer(float height);
    void AdjustCollider(float height);

    static void Reflect(engine::TypeBuilder<BackgroundController>& t);

protected:
    void OnCreate() override;
    void OnValidate() override;

private:
    void FindReferences();
    float Aspect() const;

    engine::Handle<engine::MeshRenderer> renderer;
    engine::Handle<engine::BoxCollider> collider;
    engine::Handle<engine::Camera> camera;
};

}  // namespace Kobu::InputSystem
