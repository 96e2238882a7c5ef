#include "game/ui/reload_gameplay.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/bootstrap_check.h"

bool ReloadGameplay(const std::string& who) {
    if (engine::Engine::Current().LoadScene(kGameplayScene)) return true;
    engine::Log::Error(who + ": the build has no scene \"" + std::string(kGameplayScene) + "\" to load");
    return false;
}
