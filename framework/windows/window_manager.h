#pragma once
// Switches the scene's windows by id: exclusively (the others are hidden) or as an overlay (the
// others stay). It decides from each window's recorded state, never from its canvas, and visits
// the windows in the order of its list.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/singleton/behaviour_singleton.h"
#include "framework/windows/window_base.h"

namespace Kobu::WindowsManager {

class WindowManager final : public Kobu::BehaviourSingleton<WindowManager> {
public:
    void Show(Windows window, bool additive);
    void Hide(Windows window);
    // Re-applies every window's recorded state.
    void SetUp();
    void SetUp(Windows window, bool value);

    const std::vector<engine::Handle<WindowBase>>& windows() const { return _windows; }

    static void Reflect(engine::TypeBuilder<WindowManager>& t) { t.Field("_windows", &WindowManager::_windows); }

private:
    std::vector<engine::Handle<WindowBase>> _windows;
};

}  // namespace Kobu::WindowsManager
