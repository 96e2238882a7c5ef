#include "game/ui/u_level_number.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"

void ULevelNumber::OnCreate() {
    txt = object().GetComponent<engine::Text>();
    if (!txt) {
        engine::Log::Error("ULevelNumber " + object().Path() + ": needs a Text on its own object");
        return;
    }
    txt->SetText(std::to_string(_GameManager::currentLevel + 1));
}
