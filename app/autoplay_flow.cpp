#include "app/autoplay_flow.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/services/ad_card.h"
#include "engine/services/consent_dialog.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "framework/input/input_manager.h"
#include "game/core/game_manager.h"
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

engine::AdCard* FindAdCard(engine::Engine& e) {
    for (auto& root : e.persistentScene().roots())
        if (engine::AdCard* card = root->GetComponentInChildren<engine::AdCard>(true)) return card;
    return nullptr;
}

// The pointer surface that the menu listens to, while the track waits under the menu for it.
engine::Object* HeldMenuSurface() {
    const GameManager* flow = GameManager::Instance();
    if (!flow || flow->playStarted() || !flow->PressOnlyStartsPlay()) return nullptr;
    const auto* input = Kobu::InputSystem::InputManager::Instance();
    const auto* surface = input ? input->eventTriggerComponent() : nullptr;
    return surface && surface->object().activeInHierarchy() ? &surface->object() : nullptr;
}

}  // namespace

void AutoplayFlow::FindPanels(engine::Engine& e) {
    const auto& roots = e.activeScene().roots();
    engine::Object* first = roots.empty() ? nullptr : roots.front().get();
    // A handle reads null once its object is destroyed, so a replaced scene is never taken for
    // the one searched, even where the new first root reuses the old one's memory.
    if (first && panelsScene_.get() == first) return;
    panelsScene_ = first;
    win_ = nullptr;
    lose_ = nullptr;
    for (auto& root : roots) {
        if (!win_)
            if (UWin* win = root->GetComponentInChildren<UWin>(true)) win_ = win;
        if (!lose_)
            if (ULose* lose = root->GetComponentInChildren<ULose>(true)) lose_ = lose;
    }
}

engine::Object* AutoplayFlow::FindShownButton(engine::Engine& e) {
    // An advert's card stands over everything until its close button appears.
    if (engine::AdCard* card = FindAdCard(e)) {
        if (!card->closeButton || !card->closeButton->object().activeInHierarchy()) return nullptr;
        return &card->closeButton->object();
    }
    FindPanels(e);
    if (UWin* win = win_.get())
        if (engine::Object* b = ShownButton(win->winObj())) return b;
    if (ULose* lose = lose_.get())
        if (engine::Object* b = ShownButton(lose->loseObj())) return b;
    return nullptr;
}

void AutoplayFlow::Poll(engine::Engine& e) {
    engine::Object* button = FindShownButton(e);
    engine::EventSystem* events = engine::EventSystem::current();
    // Nothing may stand over the menu: a card or a dialog takes the press.
    if (!button && events && !FindAdCard(e) && !engine::ConsentDialog::Current()) {
        if (engine::Object* surface = HeldMenuSurface()) {
            events->Click(*surface);
            return;
        }
    }
    // Real time: an advert's card holds the game's clock while it stands.
    const double now = e.time().unscaledTime;
    if (button != shown_.get()) {
        shown_ = button;
        shownAt_ = now;
    }
    if (!button || button == clicked_.get() || now - shownAt_ < kLookTime) return;
    clicked_ = button;
    if (!events || !events->Click(*button)) {
        engine::Log::Warning("autoplay: could not click " + button->Path() + " (no event system reached it)");
        return;
    }
    ++clicks_;
}

}  // namespace app
