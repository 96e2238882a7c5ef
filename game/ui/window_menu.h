#pragma once
// The start screen over the track. Shown, it waits for the first pointer press that reaches the
// input manager's pointer surface; that press hides it and starts play. It hides itself without
// telling the window manager, so its recorded state stays enabled.
//
// It stands in place of the play interface (`_playInterface`, the canvas of the HUD and the
// tutorial hint): that canvas is off while the menu shows and on again when it hides, so the
// menu's call to play is the only one on screen. A level that ends while the menu shows (the
// track runs under the menu unless the configuration holds it) hides the menu first, so the
// result panels never show under its texts.
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/windows/window_base.h"

class Window_Menu final : public Kobu::WindowsManager::WindowBase {
public:
    bool _hideByTap = true;
    engine::Handle<engine::Canvas> _playInterface;  // may be empty

    void Show() override;
    void Hide() override;
    void OnPointerDown(engine::PointerEventData& e);

    bool waitingForPress() const { return subscription_ != 0; }

    static void Reflect(engine::TypeBuilder<Window_Menu>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    void Unsubscribe();
    void OnLevelEnd(bool ifVictory);
    void ShowPlayInterface(bool shown);
    engine::Subscription subscription_ = 0;
};
