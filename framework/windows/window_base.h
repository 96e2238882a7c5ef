#pragma once
// A full screen of the game: it owns one canvas, and its visibility is that canvas's enabled
// flag. The window manager records each window's state and switches windows by id; a window
// applies its recorded (authored) state on its start.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/canvas.h"
#include "framework/windows/windows.h"

namespace Kobu::WindowsManager {

class WindowBase : public engine::Component {
public:
    WindowStates state = WindowStates::enabled;
    Windows window = Windows::Menu;

    virtual void Show();
    virtual void Hide();
    virtual void SetUp(bool result) {}

    engine::Canvas* canvas() const { return windowCanvas.get(); }

    static void Reflect(engine::TypeBuilder<WindowBase>& t) {
        t.Field("windowCanvas", &WindowBase::windowCanvas).Field("state", &WindowBase::state).Field("window", &WindowBase::window);
    }

protected:
    void OnStart() override;

    engine::Handle<engine::Canvas> windowCanvas;
};

}  // namespace Kobu::WindowsManager
