#pragma once
// The outcome of the level being played. Win and failure requests each schedule their own
// timed call after the configured delay; the first call that runs ends the level and every
// later one does nothing, so the end event is raised exactly once. A failure request stops
// taps at once; a win request leaves them on until the end.
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"

// What lost a level: the knife's lives ran out on wrong cuts, or too many objects of its colour
// got past it uncut.
enum class FailCause { None, OutOfLives, TooManyPassed };

// The level has ended; true for a win.
using LevelEndEvent = engine::Event<bool>;

class StageManager final : public engine::Component {
public:
    bool isLevelEnded() const { return isLevelEnded_; }
    bool isGameWin() const { return isGameWin_; }
    bool isGameFailure() const { return isGameFailure_; }

    bool canTap = true;  // the tap source accepts taps only while this is true

    engine::Event<> OnLevelStarted;  // raised by the tool on its start
    LevelEndEvent OnLevelEndEvent;

    // Ends the level as won after GameConfig.delayBeforeResultWin seconds.
    void WinGame();
    // Stops taps now and ends the level as lost after GameConfig.delayBeforeResultLose seconds.
    // The first request's cause is the one kept.
    void FailGame(FailCause cause = FailCause::None);
    FailCause failCause() const { return failCause_; }

    static void Reflect(engine::TypeBuilder<StageManager>& t) {
        t.Field("canTap", &StageManager::canTap)
            .Method("WinGameDelayed", &StageManager::WinGameDelayed)
            .Method("FailGameDelayed", &StageManager::FailGameDelayed);
    }

private:
    void WinGameDelayed();
    void FailGameDelayed();
    void OnLevelEnd(bool ifVictory);

    bool isLevelEnded_ = false;
    bool isGameWin_ = false;
    bool isGameFailure_ = false;
    FailCause failCause_ = FailCause::None;
};
