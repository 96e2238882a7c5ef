#include "joystick/non_drawing_graphic.h"

namespace Quillet::Runtime::InterfaceSystem {

void NonDrawingGraphic::Reflect(engine::TypeBuilder<NonDrawingGraphic>& t) {
    t.Base(engine::TypeRegistry::Global().Component<engine::Graphic>("Graphic"));
}

}  // namespace Quillet::Runtime::InterfaceSystem
