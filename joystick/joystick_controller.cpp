#include "joystick/joystick_controller.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/input/input_manager.h"
#include "framework/input/touch_pad.h"
#include "joystick/joystick_base_controller.h"

namespace Quillet::Runtime::InterfaceSystem {

void JoystickController::Reflect(engine::TypeBuilder<JoystickController>& t) {
    t.Field("renderer", &JoystickController::renderer)
        .Field("rectTransform", &JoystickController::rectTransform)
        .Field("joysticBase", &JoystickController::joysticBase);
}

void JoystickController::FindReferences() {
    renderer = object().GetComponent<engine::Graphic>();
    rectTransform = object().GetComponent<engine::RectTransform>();
    if (!joysticBase) joysticBase = object().GetComponentInParent<JoystickBaseController>();
}

void JoystickController::OnValidate() { FindReferences(); }

void JoystickController::OnCreate() {
    if (!renderer || !rectTransform || !joysticBase) FindReferences();
    if (engine::Graphic* g = renderer.get()) g->SetRendererAlpha(0.0f);
    if (engine::RectTransform* rt = rectTransform.get()) rt->anchoredPosition = {0.0f, 0.0f};
}

void JoystickController::OnStart() {
    Kobu::InputSystem::InputManager* manager = Kobu::InputSystem::InputManager::Instance();
    Kobu::InputSystem::TouchPad* pad = manager ? manager->MainTouchPad() : nullptr;
    if (!pad) {
        engine::Log::Error("JoystickController " + object().Path() +
                           ": no input manager with a main touch pad in the scene; the joystick stays hidden");
        return;
    }
    pad->AddOnDown(this, [this](engine::PointerEventData& e) { DownHandler(e); });
    pad->AddOnDrag(this, [this](engine::PointerEventData& e) { DragHandler(e); });
    pad->AddOnUp(this, [this](engine::PointerEventData& e) { UpHandler(e); });
}

void JoystickController::SetKnob(engine::Vec2 screen) {
    if (engine::RectTransform* rt = rectTransform.get()) rt->SetPosition({screen.x, screen.y, 0.0f});
}

void JoystickController::DownHandler(engine::PointerEventData& e) {
    JoystickBaseController* base = joysticBase.get();
    if (engine::Graphic* g = renderer.get()) g->SetRendererAlpha(1.0f);
    if (!base) return;
    base->Cull(false);
    joystickCenter = e.position;
    base->Move(joystickCenter);
    const engine::Vec3 p = base->Position();
    SetKnob({p.x, p.y});
}

void JoystickController::DragHandler(engine::PointerEventData& e) {
    const JoystickBaseController* base = joysticBase.get();
    if (!base) return;
    const engine::Vec2 d = e.position - joystickCenter;
    if (d.x * d.x + d.y * d.y >= base->SqrRadius()) {
        // On the rim, in the direction of the finger.
        float a = std::atan2(std::fabs(d.y), d.x);
        if (d.y < 0) a = -a;
        SetKnob(joystickCenter + engine::Vec2(std::cos(a), std::sin(a)) * base->Radius());
    } else {
        SetKnob(e.position);
    }
}

void JoystickController::UpHandler(engine::PointerEventData& /*e*/) {
    if (engine::Graphic* g = renderer.get()) g->SetRendererAlpha(0.0f);
    if (JoystickBaseController* base = joysticBase.get()) base->Cull(true);
}

}  // namespace Quillet::Runtime::InterfaceSystem
