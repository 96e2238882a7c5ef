#include "game/ui/window_gameplay.h"

#include "framework/playerstats/player_statistics.h"
#include "game/core/game_manager.h"

bool Window_Gameplay::showDebugButtons = false;

void Window_Gameplay::Reflect(engine::TypeBuilder<Window_Gameplay>& t) {
    t.Base(engine::TypeRegistry::Global().Component<WindowBase>("WindowBase"))
        .Header("Debug")
        .Field("debugWinLevel", &Window_Gameplay::debugWinLevel)
        .Field("debugLoseLevel", &Window_Gameplay::debugLoseLevel)
        .Header("Level")
        .Field("_levelText", &Window_Gameplay::_levelText)
        .Method("GoToResultWin", &Window_Gameplay::GoToResultWin)
        .Method("GoToResultFail", &Window_Gameplay::GoToResultFail);
}

void Window_Gameplay::OnCreate() {
    if (!showDebugButtons) return;
    for (engine::Button* b : {debugWinLevel.get(), debugLoseLevel.get()})
        if (b) b->object().SetActive(true);
    // The stored level that those buttons advance, beside them.
    if (_levelText) _levelText->object().SetActive(true);
}

void Window_Gameplay::Show() {
    WindowBase::Show();
    if (debugWinLevel && winClick_ == 0) winClick_ = debugWinLevel->OnClick.Add(this, &Window_Gameplay::GoToResultWin);
    if (debugLoseLevel && loseClick_ == 0)
        loseClick_ = debugLoseLevel->OnClick.Add(this, &Window_Gameplay::GoToResultFail);
    if (_levelText) _levelText->SetText("LEVEL " + std::to_string(Kobu::PlayerStats::PlayerStatistics::Level() + 1));
}

void Window_Gameplay::Hide() {
    if (debugWinLevel && winClick_) debugWinLevel->OnClick.Remove(winClick_);
    if (debugLoseLevel && loseClick_) debugLoseLevel->OnClick.Remove(loseClick_);
    winClick_ = loseClick_ = 0;
    WindowBase::Hide();
}

void Window_Gameplay::GoToResultWin() {
    if (GameManager* gm = GameManager::Instance()) gm->GoToResult(true, 1);
}

void Window_Gameplay::GoToResultFail() {
    if (GameManager* gm = GameManager::Instance()) gm->GoToResult(false, 1);
}
