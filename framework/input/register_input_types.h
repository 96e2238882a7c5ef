#pragma once
// Registers the input framework's components with the global type registry: "PointerEventTrigger",
// "InputManager", "BackgroundController", "TouchPad". Safe to call more than once.
namespace Kobu::InputSystem {

void RegisterInputTypes();

}  // namespace Kobu::InputSystem
