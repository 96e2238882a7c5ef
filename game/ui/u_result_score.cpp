#include "game/ui/u_result_score.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

void UResultScore::OnCreate() {
    rootObj_ = object().child(0);
    StageManager* stage = _GameManager::stageManager();
    stageProgressManager = _GameManager::stageProgressManager();
    if (!stage || !stageProgressManager) {
        engine::Log::Error("UResultScore " + object().Path() + ": no stage is published; the result line never shows");
        return;
    }
    stage->OnLevelEndEvent.Add(this, &UResultScore::OnLevelEnd);
}

void UResultScore::OnLevelEnd(bool /*isVictory*/) {
    const int score = stageProgressManager ? stageProgressManager->score() : 0;
    if (engine::Text* text = scoreNumberText.get()) text->SetText("SCORE: " + std::to_string(score));
    if (engine::Object* root = rootObj_.get()) root->SetActive(true);
}
