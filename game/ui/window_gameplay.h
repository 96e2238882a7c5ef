#pragma once
// The in-level screen: its caption shows the stored player level + 1 ("LEVEL 1" at the start),
// and two debug buttons end the level at once through the flow controller's result step. The
// shipped scene authors the buttons hidden; the --debug command-line option shows them.
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/windows/window_base.h"

class Window_Gameplay final : public Kobu::WindowsManager::WindowBase {
public:
    // Set by the host for --debug: the debug buttons are shown.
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
