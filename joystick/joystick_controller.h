#pragma once
// The joystick's knob. It listens to the input manager's main touch pad: a press shows the
// knob and the base under the finger, a drag moves the knob with the finger but never past
// the base's rim, and the release hides both. Only the pointer the touch pad follows drives it.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {
class Graphic;
class RectTransform;
}  // namespace engine

namespace Quillet::Runtime::InterfaceSystem {

class JoystickBaseController;

class JoystickController final : public engine::Component {
public:
    void DownHandler(engine::PointerEventData& e);
    void DragHandler(engine::PointerEventData& e);
    void UpHandler(engine::PointerEventData& e);

    engine::Vec2 center() const { return joystickCenter; }

    static void Reflect(engine::TypeBuilder<JoystickController>& t);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnValidate() override;

private:
    void FindReferences();
    void SetKnob(engine::Vec2 screen);

    engine::Handle<engine::Graphic> renderer;
    engine::Handle<engine::RectTransform> rectTransform;
    engine::Handle<JoystickBaseController> joysticBase;
    engine::Vec2 joystickCenter{0.0f};
};

}  // namespace Quillet::Runtime::InterfaceSystem
