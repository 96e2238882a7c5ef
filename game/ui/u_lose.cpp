#include "game/ui/u_lose.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"
#include "game/ui/reload_gameplay.h"

void ULose::OnCreate() {
    loseObj_ = object().child(0);
    if (!loseObj_) engine::Log::Error("ULose " + object().Path() + ": has no child to show as the lose panel");
}

void ULose::OnStart() {
    stageManager = _GameManager::stageManager();
    if (StageManager* stage = stageManager.get())
        stage->OnLevelEndEvent.Add(this, &ULose::OnLevelEnd);
    else
        engine::Log::Error("ULose " + object().Path() + ": no stage is published; the lose panel never shows");
}

void ULose::OnLevelEnd(bool ifVictory) {
    if (ifVictory) return;
    if (engine::Text* reason = reasonText.get()) {
        const StageManager* stage = stageManager.get();
        const FailCause cause = stage ? stage->failCause() : FailCause::None;
        reason->SetText(cause == FailCause::OutOfLives      ? outOfLivesText
                        : cause == FailCause::TooManyPassed ? tooManyPassedText
                                                            : std::string());
    }
    if (loseObj_) loseObj_->SetActive(true);
}

void ULose::OnLoseButtonClick() {
    if (clicked_) return;  // the reload is on its way
    clicked_ = true;
    Invoke("OnLoseButtonClickDelayed", kClickDelay);
}

void ULose::OnLoseButtonClickDelayed() {
    if (!ReloadGameplay("ULose " + object().Path())) clicked_ = false;
}
