#include "app/escape_key.h"

#include "app/host.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/ui/back_key_button.h"
#include "engine/ui/button.h"
#include "game/ui/u_quit_confirm.h"

namespace app {

namespace {
// Opens a question panel; false when its template can't be had.
bool Ask(GameHost& host, const char* templ) {
    try {
        const engine::Template* panel = host.assets().LoadTemplate(templ);
        if (panel && panel->root) {
            host.engine().Instantiate(*panel);
            return true;
        }
        engine::Log::Error(std::string(templ) + ": the template has no root object");
    } catch (const engine::DataError& err) {
        engine::Log::Error(err.what());
    }
    return false;
}
}  // namespace

void PressEscape(GameHost& host) {
    engine::Engine& e = host.engine();
    if (engine::Button* back = engine::BackKeyButton::Front()) {
        back->Click();
        return;
    }
    // An open question without a back-key button of its own still closes on Esc.
    if (UQuitConfirm* open = UQuitConfirm::Open()) {
        open->No();
        return;
    }
    const char* question = UQuitConfirm::LevelInPlay() ? kQuitConfirmTemplate
                           : UQuitConfirm::MenuShown()  ? kQuitGameConfirmTemplate
                                                        : nullptr;
    // A broken panel must not keep the player in the game.
    if (question && Ask(host, question)) return;
    if (question) engine::Log::Error("Esc quits without asking");
    e.RequestQuit();
}

void PressEscapeInBrowser(GameHost& host) {
    if (engine::BackKeyButton::Front() || UQuitConfirm::Open() || UQuitConfirm::LevelInPlay()) PressEscape(host);
}

void PauseForLeaving(GameHost& host) {
    if (engine::BackKeyButton::Front() || UQuitConfirm::Open() || !UQuitConfirm::LevelInPlay()) return;
    Ask(host, kQuitConfirmTemplate);
}

}  // namespace app
