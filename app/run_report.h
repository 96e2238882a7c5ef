#pragma once
// Watches a headless run from outside the game: counts the cut results of the level being
// played and prints the closing RESULT line. It reads game state and never changes it.
#include <map>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class StageProgressManager;

namespace app {

class RunReport {
public:
    ~RunReport();
    // Call once a frame: follows the stage progress manager of every new level.
    void Poll();
    // {"level", "ended", "won", "failed", "score", "hp", "missesLeft", "cuts", "seconds"}
    engine::Json Summary(const engine::Engine& e) const;

private:
    void Detach();
    engine::Handle<StageProgressManager> watched_;
    engine::Subscription subscription_ = 0;
    std::map<std::string, int> cuts_;
};

}  // namespace app
