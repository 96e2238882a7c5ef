/*
 * Walks the window list and calls Show or Hide on the windows concerned. Show and Hide by id act
 * only when the recorded state changes, and record it before calling the window; SetUp() calls the
 * window even when nothing changed.
 */
#include "framework/windows/window_manager.h"

namespace Kobu::WindowsManager {

void WindowManager::Show(Windows window, bool additive) {
    for (const auto& h : _windows) {
        WindowBase* w = h.get();
        if (!w) continue;
        // With Menu enabled and Gameplay disabled, Show(Gameplay, false) enables Gameplay and
        // disables Menu; with additive true, Menu stays enabled.
        if (w->window == window) {
            if (w->state == WindowStates::disabled) {
                w->state = WindowStates::enabled;
                w->Show();
            }
        } else if (!additive && w->state == WindowStates::enabled) {
            w->state = WindowStates::disabled;
            w->Hide();
        }
    }
}

void WindowManager::Hide(Windows window) {
    for (const auto& h : _windows) {
        WindowBase* w = h.get();
        if (w && w->window == window && w->state == WindowStates::enabled) {
            w->state = WindowStates::disabled;
            w->Hide();
        }
    }
}

void WindowManager::SetUp() {
    for (const auto& h : _windows) {
        WindowBase* w = h.get();
        if (!w) continue;
        if (w->state == WindowStates::disabled)
            w->Hide();
        else if (w->state == WindowStates::enabled)
            w->Show();
    }
}

void WindowManager::SetUp(Windows window, bool value) {
    // Several windows may share an id; each of them gets the value.
    for (const auto& h : _windows)
        if (WindowBase* w = h.get(); w && w->window == window) w->SetUp(value);
}

}  // namespace Kobu::WindowsManager
