#include "game/ui/u_tutorial.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

void UTutorial::OnCreate() {
    StageManager* stage = _GameManager::stageManager();
    StageProgressManager* progress = _GameManager::stageProgressManager();
    if (!stage || !progress) {
        engine::Log::Error("UTutorial " + object().Path() + ": no stage is published; the hint stays");
        return;
    }
    stage->OnLevelEndEvent.Add(this, &UTutorial::OnLevelEnd);
    progress->OnTapEvent.Add(this, &UTutorial::DisableTutorial);
}

void UTutorial::DisableTutorial() { object().SetActive(false); }
void UTutorial::OnLevelEnd(bool /*isVictory*/) { object().SetActive(false); }
