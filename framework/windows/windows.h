#pragma once
// The ids of the game's full screens and the recorded state of a window. Read from data by
// name ("Result") or by number (2).
#include "engine/ui/enum_names.h"

namespace Kobu::WindowsManager {

enum class Windows : int { Menu = 0, Gameplay = 1, Result = 2 };
// Note the order: zero means enabled.
enum class WindowStates : int { enabled = 0, disabled = 1 };

}  // namespace Kobu::WindowsManager

namespace engine {
ENGINE_NAMED_ENUM_CODEC(Kobu::WindowsManager::Windows, "Menu", "Gameplay", "Result");
ENGINE_NAMED_ENUM_CODEC(Kobu::WindowsManager::WindowStates, "enabled", "disabled");
}  // namespace engine
