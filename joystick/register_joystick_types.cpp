#include "joystick/register_joystick_types.h"

#include "joystick/joystick_base_controller.h"
#include "joystick/joystick_controller.h"
#include "joystick/non_drawing_graphic.h"

namespace Quillet::Runtime::InterfaceSystem {

void RegisterJoystickTypes() {
    engine::TypeRegistry& r = engine::TypeRegistry::Global();
    r.Component<NonDrawingGraphic>("NonDrawingGraphic");
    r.Component<JoystickBaseController>("JoystickBaseController");
    r.Component<JoystickController>("JoystickController");
}

}  // namespace Quillet::Runtime::InterfaceSystem
