#include "framework/analytics/lvl_events.h"

#include <cmath>

#include "engine/core/log.h"
#include "framework/analytics/events_manager.h"

namespace Kobu::Analytics {

namespace {
LvlEvents::GameHooks& Hooks() {
    static LvlEvents::GameHooks hooks;
    return hooks;
}
int CurrentLevel() { return Hooks().currentLevel ? Hooks().currentLevel() : 0; }
}  // namespace

void LvlEvents::SetGameHooks(GameHooks hooks) { Hooks() = std::move(hooks); }

void LvlEvents::OnCreate() {
    engine::Event<bool>* ended = Hooks().levelEnded ? Hooks().levelEnded() : nullptr;
    engine::Event<>* started = Hooks().levelStarted ? Hooks().levelStarted() : nullptr;
    if (!ended || !started) {
        engine::Log::Error("LvlEvents: no stage manager to listen to; level analytics are off for this scene");
        return;
    }
    ended->Add(this, &LvlEvents::OnLevelFinished);
    started->Add(this, &LvlEvents::OnLevelStart);
}

void LvlEvents::OnLevelStart() { LevelStart(CurrentLevel() + 1); }

void LvlEvents::LevelStart(int Level) {
    _lvlStartTime = engine::WallClock::Now();
    const std::string name = "Level_" + std::to_string(Level);
    EventsManager::Instance().SendLevelStart(Level, name, Level, 1, false, "standart");
}

void LvlEvents::OnLevelFinished(bool isVictory) { LevelFinished(isVictory, 1, CurrentLevel() + 1); }

void LvlEvents::LevelFinished(bool won, int place, int level) {
    // A finish with no start before it has no duration to speak of: it reports 0 rather than
    // the seconds since the earliest representable date, which no int can hold.
    int seconds = 0;
    if (_lvlStartTime != engine::WallClock::TimePoint::min()) {
        const double elapsed = std::chrono::duration<double>(engine::WallClock::Now() - _lvlStartTime).count();
        seconds = std::isfinite(elapsed) && elapsed > 0 && elapsed < 2147483647.0 ? static_cast<int>(elapsed) : 0;
    }
    const std::string name = "Level_" + std::to_string(level);
    EventsManager::Instance().SendLevelFinish(level, name, level, 1, won ? "Won" : "Lost", seconds, place, false,
                                              "standart");
}

}  // namespace Kobu::Analytics
