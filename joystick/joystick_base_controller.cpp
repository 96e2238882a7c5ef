#include "joystick/joystick_base_controller.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "framework/input/input_manager.h"
#include "framework/input/touch_pad.h"

namespace Quillet::Runtime::InterfaceSystem {

void JoystickBaseController::Reflect(engine::TypeBuilder<JoystickBaseController>& t) {
    t.Field("renderer", &JoystickBaseController::renderer)
        .Field("rectTransform", &JoystickBaseController::rectTransform)
        .Computed("Radius", [](const JoystickBaseController& b) { return b.Radius(); });
}

void JoystickBaseController::FindReferences() {
    renderer = object().GetComponent<engine::Graphic>();
    rectTransform = object().GetComponent<engine::RectTransform>();
}

void JoystickBaseController::OnValidate() { FindReferences(); }

void JoystickBaseController::OnCreate() {
    if (!renderer || !rectTransform) FindReferences();
    Cull(true);
}

void JoystickBaseController::OnStart() {
    engine::RectTransform* rt = rectTransform.get();
    const engine::Canvas* canvas = rt ? rt->canvas() : nullptr;
    const float scale = canvas ? canvas->rootCanvas()->scaleFactor() : 1.0f;
    radius_ = scale * (rt ? rt->sizeDelta.y : 0.0f) * 0.5f;
    sqrRadius_ = radius_ * radius_;
    Kobu::InputSystem::InputManager* manager = Kobu::InputSystem::InputManager::Instance();
    Kobu::InputSystem::TouchPad* pad = manager ? manager->MainTouchPad() : nullptr;
    if (!pad) {
        engine::Log::Error("JoystickBaseController " + object().Path() +
                           ": no input manager with a main touch pad in the scene; the joystick stays hidden");
        return;
    }
    pad->SetRadius(radius_);
}

engine::Vec3 JoystickBaseController::Position() const {
    return rectTransform ? rectTransform->position() : engine::Vec3(0.0f);
}

engine::Vec2 JoystickBaseController::AnchoredPosition() const {
    return rectTransform ? rectTransform->anchoredPosition : engine::Vec2(0.0f);
}

void JoystickBaseController::Cull(bool cull) {
    if (engine::Graphic* g = renderer.get()) g->SetRendererAlpha(cull ? 0.0f : 1.0f);
}

void JoystickBaseController::Move(engine::Vec2 position) {
    if (engine::RectTransform* rt = rectTransform.get()) rt->SetPosition({position.x, position.y, 0.0f});
}

}  // namespace Quillet::Runtime::InterfaceSystem
