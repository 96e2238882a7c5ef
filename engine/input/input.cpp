/*
 * Collects pointer events from the host and raises them once per input phase, while keeping the
 * last position and pressed state for each pointer id. The newest instance is the current one and
 * serves the engine until destroyed.
 */
#include "engine/input/input.h"

namespace engine {

namespace {
InputSystem* g_input = nullptr;
}

InputSystem::InputSystem(Engine& engine) : engine_(engine) {
    engine_.AddService(this);
    g_input = this;
}

InputSystem::~InputSystem() {
    engine_.RemoveService(this);
    // A newer instance may have taken over; its pointer must survive this one's end.
    if (g_input == this) g_input = nullptr;
}

InputSystem* InputSystem::Current() { return g_input; }

bool InputSystem::IsPointerDown(int id) const {
    return id >= 0 && id < static_cast<int>(pointers_.size()) && pointers_[id].down;
}

Vec2 InputSystem::PointerPosition(int id) const {
    return id >= 0 && id < static_cast<int>(pointers_.size()) ? pointers_[id].position : Vec2(0.0f);
}

void InputSystem::OnInput() {
    // Handlers may push more events: those wait for the next frame.
    dispatching_.clear();
    dispatching_.swap(queue_);
    for (PointerEvent e : dispatching_) {
        if (e.pointerId < 0) continue;
        if (e.pointerId >= static_cast<int>(pointers_.size())) pointers_.resize(e.pointerId + 1);
        // State is updated before the event is raised, so a handler that asks for the pointer's
        // position gets this event's.
        PointerState& p = pointers_[e.pointerId];
        e.delta = e.position - p.position;
        p.position = e.position;
        if (e.kind == PointerEvent::Kind::Down) p.down = true;
        if (e.kind == PointerEvent::Kind::Up) p.down = false;
        OnPointer.Raise(e);
    }
}

}  // namespace engine
