#include "app/autoplay_flow.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/ad_card.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "game/ui/u_lose.h"
#include "game/ui/u_win.h"

namespace app {

namespace {

// The button of a panel that is on show, or null.
engine::Object* ShownButton(const engine::Object* panel) {
    if (!panel || !panel->activeInHierarchy()) return nullptr;
    engine::Button* button = panel->GetComponentInChildren<engine::Button>();
    return button && button->interactable ? &button->object() : nullptr;
}

engine::Object* FindShownButton(engine::Engine& e) {
    // An advert's card stands over everything until its close button appears.
    for (auto& root : e.persistentScene().roots()) {
        if (engine::AdCard* card = root->GetComponentInChildren<engine::AdCard>(true)) {
            if (!card->closeButton || !card->closeButton->object().activeInHierarchy()) return nullptr;
            return &card->closeButton->object();
        }
    }
    for (auto& root : e.activeScene().roots()) {
        if (UWin* win = root->GetComponentInChildren<UWin>(true))
            if (engine::Object* b = ShownButton(win->winObj())) return b;
        if (ULose* lose = root->GetComponentInChildren<ULose>(true))
            if (engine::Object* b = ShownButton(lose->loseObj())) return b;
    }
    return nullptr;
}

}  // namespace

void AutoplayFlow::Poll(engine::Engine& e) {
    engine::Object* button = FindShownButton(e);
    // Real time: an advert's card holds the game's clock while it stands.
    const double now = e.time().unscaledTime;
    if (button != shown_.get()) {
        shown_ = button;
        shownAt_ = now;
    }
    if (!button || button == clicked_.get() || now - shownAt_ < kLookTime) return;
    clicked_ = button;
    engine::EventSystem* events = engine::EventSystem::current();
    if (!events || !events->Click(*button)) {
        engine::Log::Warning("autoplay: could not click " + button->Path() + " (no event system reached it)");
        return;
    }
    ++clicks_;
}

}  // namespace app
