#pragma once
// The game's entry point for pointer input, one per scene: on creation it rebuilds the entry
// list of its pointer trigger so that each of the eleven pointer event kinds reaches one slot,
// and clients subscribe to a slot by kind (InputManager::Instance()[PointerDown]). It also
// holds the scene's main touch pad, which the on-screen joystick uses.
#include <map>

#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/input/pointer_event_trigger.h"
#include "framework/singleton/behaviour_singleton.h"

namespace Kobu::InputSystem {

class TouchPad;

class InputManager final : public Kobu::BehaviourSingleton<InputManager> {
public:
    // One slot: the subscribers of one pointer event kind.
    class Entry {
    public:
        engine::Event<engine::PointerEventData&> callback;
        // Calls every subscriber with e, in subscription order, as the list was when it began.
        void OnTrigger(engine::PointerEventData& e) { callback.Raise(e); }
    };

    // The slot of that kind (every kind has one after creation; an empty one before).
    Entry& operator[](PointerEventTriggerType eventId);
    Entry& Item(PointerEventTriggerType eventId) { return (*this)[eventId]; }

    TouchPad* MainTouchPad() const { return mainTouchPad.get(); }
    PointerEventTrigger* eventTriggerComponent() const { return eventTrigger.get(); }

    static void Reflect(engine::TypeBuilder<InputManager>& t);

protected:
    void OnCreate() override;

private:
    engine::Handle<TouchPad> mainTouchPad;
    engine::Handle<PointerEventTrigger> eventTrigger;
    std::map<PointerEventTriggerType, Entry> inputTriggers;
};

}  // namespace Kobu::InputSystem
