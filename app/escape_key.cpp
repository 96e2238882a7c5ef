/*
 * Settles one Esc press by the first case that fits: answer an open question with No, quit when no
 * level is in play, or else put up the question.
 */
#include "app/escape_key.h"

#include "app/host.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/ui/u_quit_confirm.h"

namespace app {

void PressEscape(GameHost& host) {
    engine::Engine& e = host.engine();
    if (UQuitConfirm* open = UQuitConfirm::Open()) {
        open->No();
        return;
    }
    if (!UQuitConfirm::LevelInPlay()) {
        e.RequestQuit();
        return;
    }
    try {
        const engine::Template* panel = host.assets().LoadTemplate(kQuitConfirmTemplate);
        if (panel && panel->root) {
            e.Instantiate(*panel);
            return;
        }
    } catch (const engine::DataError& err) {
        // A broken panel must not keep the player in the game.
        engine::Log::Error(std::string(err.what()) + "; Esc quits without asking");
    }
    // Reached when the template is null, has no root or failed to load.
    e.RequestQuit();
}

}  // namespace app
