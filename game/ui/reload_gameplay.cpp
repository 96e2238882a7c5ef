#include "game/ui/reload_gameplay.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

bool ReloadGameplay(const std::string& who) {
    if (engine::Engine::Current().LoadScene("Gameplay")) return true;
    engine::Log::Error(who + ": the build has no scene \"Gameplay\" to load");
    return false;
}
