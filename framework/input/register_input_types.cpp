#include "framework/input/register_input_types.h"

#include "framework/input/background_controller.h"
#include "framework/input/input_manager.h"
#include "framework/input/pointer_event_trigger.h"
#include "framework/input/touch_pad.h"

namespace Kobu::InputSystem {

void RegisterInputTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Global();
    r.Component<PointerEventTrigger>("PointerEventTrigger");
    r.Component<InputManager>("InputManager");
    r.Component<BackgroundController>("BackgroundController");
    r.Component<TouchPad>("TouchPad");
}

}  // namespace Kobu::InputSystem
