#include "app/window_input.h"

namespace app {

bool WindowInput::Handle(const SDL_Event& ev, int w, int h, engine::InputSystem& input) {
    using P = engine::PointerEvent::Kind;
    const float fh = static_cast<float>(h);
    switch (ev.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) return true;  // a finger, handled as such
            if (ev.button.button == SDL_BUTTON_LEFT)
                input.Push({ev.type == SDL_MOUSEBUTTONDOWN ? P::Down : P::Up, kMousePointer,
                            {static_cast<float>(ev.button.x), fh - static_cast<float>(ev.button.y)}, {}});
            return true;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return true;
            input.Push({P::Move, kMousePointer, {static_cast<float>(ev.motion.x), fh - static_cast<float>(ev.motion.y)}, {}});
            return true;
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) return true;
            int mx = 0, my = 0;
            sdl_.GetMouseState(&mx, &my);
            const float flip = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            input.Push({P::Scroll, kMousePointer, {static_cast<float>(mx), fh - static_cast<float>(my)}, {},
                        {flip * static_cast<float>(ev.wheel.x), flip * static_cast<float>(ev.wheel.y)}});
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const P kind = ev.type == SDL_FINGERDOWN ? P::Down : ev.type == SDL_FINGERUP ? P::Up : P::Move;
            const int id = fingers_.Of(ev.tfinger.fingerId, kind == P::Down);
            if (id < 0) return true;
            input.Push({kind, id, {ev.tfinger.x * static_cast<float>(w), (1.0f - ev.tfinger.y) * fh}, {}});
            if (kind == P::Up) fingers_.Lift(ev.tfinger.fingerId);
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (ev.key.keysym.sym != SDLK_SPACE) return false;
            const bool down = ev.type == SDL_KEYDOWN;
            if (ev.key.repeat || down == spaceDown_) return true;
            spaceDown_ = down;
            input.Push({down ? P::Down : P::Up, kSpacePointer, {static_cast<float>(w) * 0.5f, fh * 0.5f}, {}});
            return true;
        }
        default: return false;
    }
}

}  // namespace app
