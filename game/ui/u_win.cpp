#include "game/ui/u_win.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"
#include "game/ui/reload_gameplay.h"

void UWin::OnCreate() {
    winObj_ = object().child(0);
    if (!winObj_) engine::Log::Error("UWin " + object().Path() + ": has no child to show as the win panel");
}

void UWin::OnStart() {
    stageManager = _GameManager::stageManager();
    if (StageManager* stage = stageManager.get())
        stage->OnLevelEndEvent.Add(this, &UWin::OnLevelEnd);
    else
        engine::Log::Error("UWin " + object().Path() + ": no stage is published; the win panel never shows");
}

void UWin::OnLevelEnd(bool ifVictory) {
    if (ifVictory && winObj_) winObj_->SetActive(true);
}

void UWin::OnWinButtonClick() {
    if (clicked_) return;  // the reload is on its way
    clicked_ = true;
    Invoke("OnWinButtonClickDelayed", kClickDelay);
}

void UWin::OnWinButtonClickDelayed() {
    _GameManager::currentLevel += 1;
    if (!ReloadGameplay("UWin " + object().Path())) {
        _GameManager::currentLevel -= 1;
        clicked_ = false;
    }
}
