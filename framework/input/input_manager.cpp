#include "framework/input/input_manager.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "framework/input/touch_pad.h"

namespace Kobu::InputSystem {

void InputManager::Reflect(engine::TypeBuilder<InputManager>& t) {
    t.Field("mainTouchPad", &InputManager::mainTouchPad).Field("eventTrigger", &InputManager::eventTrigger);
}

InputManager::Entry& InputManager::operator[](PointerEventTriggerType eventId) { return inputTriggers[eventId]; }

void InputManager::OnCreate() {
    BehaviourSingleton<InputManager>::OnCreate();
    if (isDestroyPending()) return;  // a second manager in the scene: the first one stays
    PointerEventTrigger* trigger = eventTrigger.get();
    if (!trigger) {
        engine::Log::Error("InputManager " + object().Path() + ": no eventTrigger is set; pointer events reach no slot");
        for (PointerEventTriggerType kind : kAllPointerEventTriggerTypes) inputTriggers[kind];
        return;
    }
    // Entries authored in the data are dropped: the manager owns the list.
    trigger->triggers().clear();
    for (PointerEventTriggerType kind : kAllPointerEventTriggerTypes) {
        Entry& slot = inputTriggers[kind];
        PointerEventTrigger::Entry entry;
        entry.eventID = kind;
        entry.callback = std::make_shared<PointerTriggerEvent>();
        entry.callback->AddListener(this, [&slot](engine::PointerEventData& e) { slot.OnTrigger(e); });
        trigger->triggers().push_back(std::move(entry));
    }
}

}  // namespace Kobu::InputSystem
