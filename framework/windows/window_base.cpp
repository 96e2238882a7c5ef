/*
 * Shows or hides a window by switching its canvas, doing nothing when none is linked; Show and
 * Hide leave `state` untouched.
 */
#include "framework/windows/window_base.h"

namespace Kobu::WindowsManager {

void WindowBase::OnStart() {
    if (state == WindowStates::disabled)
        Hide();
    else if (state == WindowStates::enabled)
        Show();
}

void WindowBase::Show() {
    if (windowCanvas) windowCanvas->SetEnabled(true);
}

void WindowBase::Hide() {
    if (windowCanvas) windowCanvas->SetEnabled(false);
}

}  // namespace Kobu::WindowsManager
