#pragma once
// Marks the button that the back key presses (Esc on the desktop): the one a player reaches
// for to leave what is in front, as a panel's only button or its "No". The key presses the
// marked button in front: on the canvas drawn last, among the marked buttons that are shown
// and interactable there.
#include "engine/core/component.h"

namespace engine {

class Button;

class BackKeyButton final : public Component {
public:
    // The button the back key presses now, or none.
    static Button* Front();
};

}  // namespace engine
