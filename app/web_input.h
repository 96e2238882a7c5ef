#pragma once
// The browser's pointer input: the canvas's touch, mouse, wheel and key events turned into the
// input service's pointer events, as the desktop window does (app/window_input.h):
//   left mouse button  pointer 0      fingers  pointers 1..10      Space  pointer 11
// Touches are not also taken as the mouse events a browser makes up after them. Positions are
// in CSS pixels of the canvas, y up.
#include <functional>

#include "app/finger_pointers.h"
#include "engine/input/input.h"

namespace app {

class WebInput {
public:
    static constexpr int kMousePointer = 0;
    static constexpr int kSpacePointer = 11;

    // Listens on the canvas `target` (a CSS selector) until destroyed. `onEscape` runs on the Esc key.
    WebInput(const char* target, engine::InputSystem& input, std::function<void()> onEscape);
    ~WebInput();
    WebInput(const WebInput&) = delete;
    WebInput& operator=(const WebInput&) = delete;

    // The canvas's size in CSS pixels, for turning event positions over.
    void SetSize(float width, float height) {
        width_ = width;
        height_ = height;
    }

    // The handlers, called by the browser's event callbacks.
    void Touch(int kind, long long finger, float x, float y);
    void Mouse(int kind, float x, float y);
    void Wheel(float x, float y, float dx, float dy);
    void Space(bool down);
    void Escape() {
        if (onEscape_) onEscape_();
    }

private:
    const char* target_;
    engine::InputSystem& input_;
    std::function<void()> onEscape_;
    FingerPointers fingers_;
    float width_ = 1, height_ = 1;
    bool spaceDown_ = false;
    bool mouseDown_ = false;
};

}  // namespace app
