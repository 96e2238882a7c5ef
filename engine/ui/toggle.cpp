#include "engine/ui/toggle.h"

#include "engine/core/object.h"
#include "engine/ui/canvas_group.h"

namespace engine {

void Toggle::Reflect(TypeBuilder<Toggle>& t) {
    t.Field("interactable", &Toggle::interactable)
        .Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("onValueChanged", &Toggle::onValueChanged);
}

bool Toggle::IsInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::InteractableAt(object());
}

void Toggle::OnEnable() { ShowState(); }

void Toggle::ShowState() {
    if (Graphic* g = graphic.get()) g->object().SetActive(isOn);
}

void Toggle::SetIsOn(bool on, bool notify) {
    const bool changed = on != isOn;
    isOn = on;
    ShowState();
    if (!notify || !changed) return;
    InvokeAll(onValueChanged);
    OnValueChanged.Raise(isOn);
}

// Taking the press is what keeps it from the elements and surfaces behind the toggle.
void Toggle::OnPointerDown(PointerEventData& /*e*/) {}

void Toggle::OnPointerClick(PointerEventData& /*e*/) {
    if (!IsInteractable()) return;
    SetIsOn(!isOn, true);
}

}  // namespace engine
