#include "engine/ui/button.h"

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick)
        .Computed("pressed", [](const Button& b) { return b.isPressed(); });
}

Graphic* Button::target() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return object().GetComponent<Graphic>();
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(object());
}

void Button::OnCreate() {
    if (!targetGraphic) targetGraphic = object().GetComponent<Graphic>();
}

void Button::OnEnable() {
    pressed_ = over_ = false;
    ApplyTint();
}

void Button::OnDisable() {
    pressed_ = over_ = false;
    if (Graphic* g = target()) g->SetRendererColor(normalColor);
    applied_ = Color(-1, -1, -1, -1);
}

void Button::OnUpdate() {
    // interactable and the groups above are plain fields that anything may change.
    if (IsInteractable() != appliedInteractable_) ApplyTint();
}

void Button::ApplyTint() {
    appliedInteractable_ = IsInteractable();
    const Color c = !appliedInteractable_ ? disabledColor : isPressed() ? pressedColor : normalColor;
    if (c == applied_) return;
    applied_ = c;
    if (Graphic* g = target()) g->SetRendererColor(c);
}

void Button::OnPointerDown(PointerEventData& e) {
    if (pressed_) return;  // one press at a time tints it
    pressed_ = true;
    over_ = true;
    pressPointer_ = e.pointerId;
    ApplyTint();
}

void Button::OnPointerUp(PointerEventData& e) {
    if (!pressed_ || e.pointerId != pressPointer_) return;
    pressed_ = false;
    ApplyTint();
}

void Button::OnPointerEnter(PointerEventData& e) {
    if (pressed_ && e.pointerId == pressPointer_) {
        over_ = true;
        ApplyTint();
    }
}

void Button::OnPointerExit(PointerEventData& e) {
    if (pressed_ && e.pointerId == pressPointer_) {
        over_ = false;
        ApplyTint();
    }
}

void Button::OnPointerClick(PointerEventData& /*e*/) { Click(); }

bool Button::Click() {
    if (!IsInteractable()) return false;
    InvokeAll(onClick);
    OnClick.Raise();
    return true;
}

}  // namespace engine
