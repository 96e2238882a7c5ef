#include "game/stage/stage_progress_manager.h"

#include "engine/core/log.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/stage/stage_manager.h"

void StageProgressManager::OnCreate() {
    // The bootstrap publishes the stage manager before it adds this component.
    stageManager = _GameManager::stageManager();
}

void StageProgressManager::OnStart() {
    // A level may allow its own number of misses.
    if (const Level* level = _GameManager::level(); level && level->maxObjectsToNotCut >= 0)
        maxObjectsToNotCut = level->maxObjectsToNotCut;
    else if (const GameConfig* config = _GameManager::GameConfig())
        maxObjectsToNotCut = config->maxObjectsToNotCut;
    else
        engine::Log::Error("StageProgressManager: no GameConfig is published; no miss will fail the level");
}

void StageProgressManager::OnNotCutObject() {
    const int left = maxObjectsToNotCut;
    maxObjectsToNotCut = left - 1;
    // Only the step from 1 to 0 fails the level; the count goes on below 0 without effect.
    if (left == 1) {
        if (StageManager* stage = stageManager.get())
            stage->FailGame(FailCause::TooManyPassed);
        else
            engine::Log::Error("StageProgressManager: no StageManager to fail the level");
    }
    OnCutEvent.Raise("Bad");
}
