#pragma once
// Reports the start and the finish of every level as the analytics events "level_start" and
// "level_finish". The level number is the bootstrap's level counter + 1, so it keeps growing
// after the level list loops.
//
// The framework knows nothing of the game: the game tells it, once at start-up, where the stage
// events are and what the level counter reads (SetGameHooks).
#include <chrono>
#include <functional>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/platform/wall_clock.h"

namespace Kobu::Analytics {

class LvlEvents final : public engine::Component {
public:
    struct GameHooks {
        std::function<engine::Event<>*()> levelStarted;    // the stage's level-started event, or null
        std::function<engine::Event<bool>*()> levelEnded;  // the stage's level-ended event (true: won)
        std::function<int()> currentLevel;                  // zero-based level counter
    };
    static void SetGameHooks(GameHooks hooks);

    void LevelStart(int Level);
    void LevelFinished(bool won, int place, int level);
    void OnLevelStart();
    void OnLevelFinished(bool isVictory);

    // The moment the last level started; the earliest time point until the first start.
    engine::WallClock::TimePoint lvlStartTime() const { return _lvlStartTime; }

    static void Reflect(engine::TypeBuilder<LvlEvents>&) {}

protected:
    void OnCreate() override;

private:
    engine::WallClock::TimePoint _lvlStartTime = engine::WallClock::TimePoint::min();
};

}  // namespace Kobu::Analytics
