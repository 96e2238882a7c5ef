#include "engine/ui/pointer_area.h"

namespace engine {

void PointerArea::Reflect(TypeBuilder<PointerArea>& t) {
    t.Field("anchorMin", &PointerArea::anchorMin)
        .Field("anchorMax", &PointerArea::anchorMax)
        .Field("onPointerDown", &PointerArea::onPointerDown)
        .Field("onPointerUp", &PointerArea::onPointerUp)
        .Field("onClick", &PointerArea::onClick);
}

bool PointerArea::Contains(Vec2 p) const {
    const InputSystem* in = input_ ? input_ : InputSystem::Current();
    const Vec2 size = in ? in->screenSize() : Vec2(1.0f);
    const Vec2 lo = anchorMin * size, hi = anchorMax * size;
    return p.x >= lo.x && p.y >= lo.y && p.x <= hi.x && p.y <= hi.y;
}

void PointerArea::OnEnable() {
    input_ = InputSystem::Current();
    if (input_) subscription_ = input_->OnPointer.Add(this, &PointerArea::OnPointer);
}

void PointerArea::OnDisable() {
    if (input_ && InputSystem::Current() == input_) input_->OnPointer.Remove(subscription_);
    input_ = nullptr;
    pressedPointer_ = -1;
}

void PointerArea::OnPointer(const PointerEvent& e) {
    if (!isActiveAndEnabled()) return;
    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (!Contains(e.position)) return;
            pressedPointer_ = e.pointerId;
            OnDown.Raise(e);
            InvokeAll(onPointerDown);
            break;
        case PointerEvent::Kind::Up: {
            const bool wasPressed = pressedPointer_ == e.pointerId;
            if (wasPressed) pressedPointer_ = -1;
            if (!Contains(e.position)) return;
            OnUp.Raise(e);
            InvokeAll(onPointerUp);
            if (wasPressed) InvokeAll(onClick);
            break;
        }
        case PointerEvent::Kind::Move:
        case PointerEvent::Kind::Scroll: break;
    }
}

}  // namespace engine
