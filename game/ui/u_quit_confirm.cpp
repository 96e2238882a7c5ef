#include "game/ui/u_quit_confirm.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "framework/windows/window_manager.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"

using Kobu::WindowsManager::WindowManager;
using Kobu::WindowsManager::Windows;

namespace {
UQuitConfirm* g_open = nullptr;
}

void UQuitConfirm::OnCreate() {
    if (g_open && g_open != this) {  // one question at a time
        engine::Destroy(&object());
        return;
    }
    g_open = this;
    heldTimeScale_ = engine::Time::timeScale();
    holding_ = true;
    engine::Time::SetTimeScale(0.0f);
    engine::Log::Info("Quit the level? asked");
}

void UQuitConfirm::OnDestroy() {
    if (g_open == this) g_open = nullptr;
    if (holding_ && engine::Engine::CurrentOrNull()) engine::Time::SetTimeScale(heldTimeScale_);
    holding_ = false;
}

void UQuitConfirm::Yes() {
    engine::Log::Info("Quit the level? yes: quitting");
    engine::Engine::Current().RequestQuit();
}

void UQuitConfirm::No() {
    if (isDestroyPending()) return;
    engine::Log::Info("Quit the level? no: playing on");
    // Play goes on at once, not at the end of the frame.
    if (holding_) engine::Time::SetTimeScale(heldTimeScale_);
    holding_ = false;
    if (g_open == this) g_open = nullptr;
    engine::Destroy(&object());
}

UQuitConfirm* UQuitConfirm::Open() { return g_open; }

bool UQuitConfirm::LevelInPlay() {
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (!e || e->activeScene().name() != "Gameplay") return false;
    const StageManager* stage = _GameManager::stageManager();
    if (!stage || stage->isLevelEnded()) return false;
    if (const WindowManager* wm = WindowManager::Instance()) {
        for (const auto& w : wm->windows())
            // The menu hides itself on the first press: its canvas says whether it shows.
            if (w && w->window == Windows::Menu && w->canvas() && w->canvas()->enabled() &&
                w->object().activeInHierarchy())
                return false;
    }
    return true;
}
