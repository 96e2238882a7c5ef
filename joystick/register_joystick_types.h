#pragma once
// Registers the on-screen joystick's components: "JoystickBaseController",
// "JoystickController" and "NonDrawingGraphic". Safe to call more than once.
namespace Quillet::Runtime::InterfaceSystem {

void RegisterJoystickTypes();

}  // namespace Quillet::Runtime::InterfaceSystem
