#include "game/ui/u_retry.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"

void URetry::OnCreate() {
    if (StageManager* stage = _GameManager::stageManager())
        stage->OnLevelEndEvent.Add(this, &URetry::OnLevelEnd);
    else
        engine::Log::Error("URetry " + object().Path() + ": no stage is published; the widget stays");
}

void URetry::OnLevelEnd(bool /*isVictory*/) { object().SetActive(false); }
