#include "game/cutting/input_controller.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"  // _game_manager.h needs it complete
#include "game/core/game_manager.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

void InputController::OnCreate() {
    stageManager = _GameManager::stageManager();
    stageProgressManager = _GameManager::stageProgressManager();
    if (!stageManager || !stageProgressManager) {
        engine::Log::Error("InputController " + object().Path() +
                           ": no stage is published (the gameplay bootstrap has not run); taps are dropped");
        return;
    }
    stageManager->OnLevelEndEvent.Add(this, &InputController::OnLevelEnd);
}

void InputController::OnTapDown() {
    StageManager* stage = stageManager.get();
    StageProgressManager* progress = stageProgressManager.get();
    if (!stage || !progress) return;  // reported on creation
    // The press that starts play from a held track is not a cut.
    if (const GameManager* flow = GameManager::Instance(); flow && flow->PressOnlyStartsPlay()) return;
    if (stage->canTap) progress->OnTapEvent.Raise();
}

void InputController::OnLevelEnd(bool /*ifVictory*/) {
    // Whatever the outcome: the result panels take over the screen.
    object().SetActive(false);
}
