#include "framework/input/touch_pad.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace Kobu::InputSystem {

void TouchPad::Reflect(engine::TypeBuilder<TouchPad>& t) {
    t.Field("axesToUse", &TouchPad::axesToUse)
        .Field("controlStyle", &TouchPad::controlStyle)
        .Field("horizontalAxisName", &TouchPad::horizontalAxisName)
        .Field("verticalAxisName", &TouchPad::verticalAxisName)
        .Field("Xsensitivity", &TouchPad::Xsensitivity)
        .Field("Ysensitivity", &TouchPad::Ysensitivity)
        .Computed("dragging", [](const TouchPad& p) { return p.dragging(); })
        .Computed("output", [](const TouchPad& p) { return p.output(); });
}

void TouchPad::SetRadius(float radius) {
    // A zero radius would make the scale infinite (and the output not a number): it means none.
    const float sq = radius * radius;
    oneDivSqrRadius = sq > 0.0f && std::isfinite(sq) ? 1.0f / sq : 0.0f;
}

void TouchPad::OnEnable() {
    m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
    m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
    engine::InputSystem* input = engine::InputSystem::Current();
    if (m_UseX) {
        m_HorizontalVirtualAxis = std::make_shared<engine::VirtualAxis>(horizontalAxisName);
        if (input) input->virtualAxes().Register(m_HorizontalVirtualAxis);
    }
    if (m_UseY) {
        m_VerticalVirtualAxis = std::make_shared<engine::VirtualAxis>(verticalAxisName);
        if (input) input->virtualAxes().Register(m_VerticalVirtualAxis);
    }
}

void TouchPad::OnDisable() {
    engine::InputSystem* input = engine::InputSystem::Current();
    if (!input) return;
    engine::VirtualAxes& axes = input->virtualAxes();
    if (axes.Exists(horizontalAxisName)) axes.Unregister(horizontalAxisName);
    if (axes.Exists(verticalAxisName)) axes.Unregister(verticalAxisName);
}

void TouchPad::OnPointerDown(engine::PointerEventData& e) {
    if (eventData) return;  // a pointer is tracked: a second finger changes nothing
    m_Dragging = true;
    eventData = e;
    m_Id = e.pointerId;
    m_Center = engine::Vec3(e.position, 0.0f);
    // Swipe measures from the previous frame's position: a new press starts from itself.
    m_PreviousTouchPos = e.position;
    onDown.Raise(e);
}

void TouchPad::OnDrag(engine::PointerEventData& e) {
    if (!eventData || e.pointerId != m_Id) return;
    eventData = e;
    onDrag.Raise(e);
}

void TouchPad::OnPointerUp(engine::PointerEventData& e) {
    if (!eventData || e.pointerId != m_Id) return;
    m_Dragging = false;
    eventData.reset();
    m_Id = -1;
    UpdateVirtualAxes({0.0f, 0.0f});
    onUp.Raise(e);
}

engine::Vec2 TouchPad::TrackedPosition() const {
    // The event system sees every move of the pointer, drags below the threshold included.
    if (const engine::EventSystem* es = engine::EventSystem::current())
        if (const engine::PointerEventData* d = es->pointerData(m_Id)) return d->position;
    return eventData->position;
}

void TouchPad::OnUpdate() {
    if (!m_Dragging || !eventData) return;
    const engine::Vec2 current = TrackedPosition();
    if (controlStyle == ControlStyle::Swipe) {
        m_Center = engine::Vec3(m_PreviousTouchPos, 0.0f);
        m_PreviousTouchPos = current;
    }
    engine::Vec2 delta = current - engine::Vec2(m_Center);
    float threshold = 0.0f;
    if (const engine::EventSystem* es = engine::EventSystem::current()) {
        threshold = static_cast<float>(es->pixelDragThreshold);
    } else if (!warnedNoEventSystem_) {
        warnedNoEventSystem_ = true;
        engine::Log::Error("TouchPad " + object().Path() + ": no event system in the scene; no drag threshold applies");
    }
    if (std::fabs(delta.x) < threshold) delta.x = 0.0f;
    if (std::fabs(delta.y) < threshold) delta.y = 0.0f;
    const float len = std::sqrt(delta.x * delta.x + delta.y * delta.y);
    // normalised × |delta|² × 1/r² = delta × |delta| / r²
    const engine::Vec2 out = len > 0.0f ? delta * len * oneDivSqrRadius : engine::Vec2(0.0f);
    UpdateVirtualAxes(out);
}

void TouchPad::UpdateVirtualAxes(engine::Vec2 value) {
    output_ = value;
    if (m_UseX && m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(value.x);
    if (m_UseY && m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(value.y);
}

}  // namespace Kobu::InputSystem
