#pragma once
// The joystick's base: a circle, invisible until a press shows it centred under the finger.
// Its radius on screen (the root canvas's scale × half the rectangle's height) is also the
// main touch pad's radius, so a drag to the rim gives an output of length 1. Positions are
// screen pixels: the joystick's canvas maps world positions one to one onto the screen.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

namespace Quillet::Runtime::InterfaceSystem {

class JoystickBaseController final : public engine::Component {
public:
    float Radius() const { return radius_; }
    void SetRadius(float r) { radius_ = r; }
    float SqrRadius() const { return sqrRadius_; }
    void SetSqrRadius(float r) { sqrRadius_ = r; }

    // The base rectangle's world position (screen pixels) and anchored position.
    engine::Vec3 Position() const;
    engine::Vec2 AnchoredPosition() const;

    // Hides (true) or shows (false) the base.
    void Cull(bool cull);
    // Places the base at a screen position.
    void Move(engine::Vec2 position);

    static void Reflect(engine::TypeBuilder<JoystickBaseController>& t);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnValidate() override;

private:
    void FindReferences();

    engine::Handle<engine::Graphic> renderer;
    engine::Handle<engine::RectTransform> rectTransform;
    float radius_ = 0.0f;
    float sqrRadius_ = 0.0f;
};

}  // namespace Quillet::Runtime::InterfaceSystem
