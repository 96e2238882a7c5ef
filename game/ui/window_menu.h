#pragma once
// The start screen over the sliding track. Shown, it waits for the first pointer press that
// reaches the input manager's pointer surface; that press hides it and starts play. It hides
// itself without telling the window manager, so its recorded state stays enabled.
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/ui/pointer_event_data.h"
#include "framework/windows/window_base.h"

class Window_Menu final : public Kobu::WindowsManager::WindowBase {
public:
    bool _hideByTap = true;

    void Show() override;
    void Hide() override;
    void OnPointerDown(engine::PointerEventData& e);

    bool waitingForPress() const { return subscription_ != 0; }

    static void Reflect(engine::TypeBuilder<Window_Menu>& t);

protected:
    void OnDestroy() override;

private:
    void Unsubscribe();
    engine::Subscription subscription_ = 0;
};
