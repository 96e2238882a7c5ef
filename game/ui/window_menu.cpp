#include "game/ui/window_menu.h"

#include "engine/core/log.h"
#include "framework/input/input_manager.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"  // _game_manager.h needs it complete
#include "game/core/game_manager.h"
#include "game/stage/stage_manager.h"

using Kobu::InputSystem::InputManager;
using Kobu::InputSystem::PointerEventTriggerType;

void Window_Menu::Reflect(engine::TypeBuilder<Window_Menu>& t) {
    t.Base(engine::TypeRegistry::Global().Component<WindowBase>("WindowBase"))
        .Field("_hideByTap", &Window_Menu::_hideByTap)
        .Field("_playInterface", &Window_Menu::_playInterface);
}

void Window_Menu::OnCreate() {
    if (StageManager* stage = _GameManager::stageManager()) stage->OnLevelEndEvent.Add(this, &Window_Menu::OnLevelEnd);
}

void Window_Menu::ShowPlayInterface(bool shown) {
    if (_playInterface) _playInterface->SetEnabled(shown);
}

void Window_Menu::Show() {
    WindowBase::Show();
    ShowPlayInterface(false);
    // One registration however often it is shown: one press starts play once.
    if (_hideByTap && subscription_ == 0) {
        if (InputManager* input = InputManager::Instance())
            subscription_ = (*input)[PointerEventTriggerType::PointerDown].callback.Add(this, &Window_Menu::OnPointerDown);
        else
            engine::Log::Error("Window_Menu " + object().Path() + ": no InputManager in the scene; no press can start play");
    }
    engine::Log::Info("[WindowSystem] Show");
}

void Window_Menu::Hide() {
    WindowBase::Hide();
    ShowPlayInterface(true);
    engine::Log::Info("[WindowSystem] Hide");
}

void Window_Menu::OnLevelEnd(bool /*ifVictory*/) {
    if (!windowCanvas || !windowCanvas->enabled()) return;
    // The level is over: no press starts it any more, and the result takes the screen.
    Unsubscribe();
    Hide();
}

void Window_Menu::Unsubscribe() {
    if (subscription_ == 0) return;
    if (InputManager* input = InputManager::Instance())
        (*input)[PointerEventTriggerType::PointerDown].callback.Remove(subscription_);
    subscription_ = 0;
}

void Window_Menu::OnPointerDown(engine::PointerEventData&) {
    Unsubscribe();
    Hide();
    if (GameManager* gm = GameManager::Instance()) gm->MenuHided();
}

void Window_Menu::OnDestroy() { Unsubscribe(); }
