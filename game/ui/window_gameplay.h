#pragma once
// The in-level screen: its caption shows the stored player level + 1 ("LEVEL 1" at the start),
// and two debug buttons end the level at once through the flow controller's result step. Only
// those buttons advance the stored level, so the shipped scene authors the caption hidden with
// them (in normal play it would read "LEVEL 1" forever, beside the HUD's level); the --debug
// command-line option shows the buttons and the caption.
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/windows/window_base.h"

class Window_Gameplay final : public Kobu::WindowsManager::WindowBase {
public:
    // Set by the host for --debug: the debug buttons and the caption are shown.
    static bool showDebugButtons;

    void Show() override;
    void Hide() override;
    void GoToResultWin();
    void GoToResultFail();

    static void Reflect(engine::TypeBuilder<Window_Gameplay>& t);

protected:
    void OnCreate() override;

private:
    engine::Handle<engine::Button> debugWinLevel;
    engine::Handle<engine::Button> debugLoseLevel;
    engine::Handle<engine::Text> _levelText;
    engine::Subscription winClick_ = 0;
    engine::Subscription loseClick_ = 0;
};
