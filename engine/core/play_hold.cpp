#include "engine/core/play_hold.h"

#include "engine/core/engine.h"

namespace engine {

void PlayHold::Take() {
    if (engine_) return;
    engine_ = Engine::CurrentOrNull();
    if (engine_) engine_->AddPlayHold();
}

void PlayHold::Release() {
    if (!engine_) return;
    // An engine that has gone took its count with it.
    if (Engine::CurrentOrNull() == engine_) engine_->RemovePlayHold();
    engine_ = nullptr;
}

bool PlayHold::Any() {
    const Engine* e = Engine::CurrentOrNull();
    return e && e->playHeld();
}

}  // namespace engine
