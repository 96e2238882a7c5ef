#pragma once
// The window's pointer input: SDL mouse, wheel, finger and key events turned into the input
// service's pointer events, which the scene's event system hands to the interface.
//   left mouse button      pointer 0 (moves always: the mouse hovers)
//   fingers                pointers 1..10, the lowest free one given at the touch and kept
//                          until it lifts, so several fingers work at once
//   Space                  pointer 11: a press at the centre of the window on key down and the
//                          release on key up, the same as a finger there (key repeat ignored)
// Touches do not also arrive as mouse events.
#include "app/finger_pointers.h"
#include "engine/input/input.h"
#include "engine/platform/sdl_library.h"

namespace app {

class WindowInput {
public:
    explicit WindowInput(const engine::SdlLibrary& sdl) : sdl_(sdl) {}

    static constexpr int kMousePointer = 0;
    static constexpr int kSpacePointer = 11;
    static constexpr int kMaxFingers = FingerPointers::kMaxFingers;

    // Handles the event if it is pointer input; false for any other event. `width` and
    // `height` are the window's size in the units of the event coordinates.
    bool Handle(const SDL_Event& ev, int width, int height, engine::InputSystem& input);

private:
    const engine::SdlLibrary& sdl_;
    FingerPointers fingers_;
    bool spaceDown_ = false;
};

}  // namespace app
