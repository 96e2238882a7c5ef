#pragma once
// A switch: a click on it (press and release on it) flips isOn, while it is interactable (and
// no canvas group above says otherwise), then calls its onValueChanged list, bound in data,
// and raises OnValueChanged with the new state for code. `graphic` is the mark of the on
// state: its object is active exactly while the toggle is on. It takes the press, so nothing
// behind it sees a press on it.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/persistent_call.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class Toggle final : public Component, public IPointerDownHandler, public IPointerClickHandler {
public:
    bool interactable = true;
    bool isOn = false;
    Handle<Graphic> graphic;  // shown while on; may be empty
    std::vector<PersistentCall> onValueChanged;

    Event<bool> OnValueChanged;

    bool IsInteractable() const;
    // Sets the state and shows it; `notify` also calls onValueChanged and OnValueChanged when
    // the state changed. Code that shows a stored state passes false.
    void SetIsOn(bool on, bool notify);

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Toggle>& t);

protected:
    void OnEnable() override;

private:
    void ShowState();
};

}  // namespace engine
