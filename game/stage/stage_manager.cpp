#include "game/stage/stage_manager.h"

#include "engine/core/log.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"

namespace {
// The delays of the published configuration, read at the moment of the request. Without one
// (a scene that was not started by the bootstrap) the defaults of a new configuration apply.
const GameConfig& Config() {
    if (const GameConfig* config = _GameManager::GameConfig()) return *config;
    static const GameConfig defaults;
    engine::Log::Error("StageManager: no GameConfig is published; using the default delays");
    return defaults;
}
}  // namespace

void StageManager::WinGame() { Invoke("WinGameDelayed", Config().delayBeforeResultWin); }

void StageManager::FailGame(FailCause cause) {
    if (failCause_ == FailCause::None) failCause_ = cause;
    canTap = false;
    Invoke("FailGameDelayed", Config().delayBeforeResultLose);
}

void StageManager::WinGameDelayed() { OnLevelEnd(true); }
void StageManager::FailGameDelayed() { OnLevelEnd(false); }

void StageManager::OnLevelEnd(bool ifVictory) {
    if (isLevelEnded_) return;
    if (ifVictory)
        isGameWin_ = true;
    else
        isGameFailure_ = true;
    isLevelEnded_ = true;
    OnLevelEndEvent.Raise(ifVictory);
}
