#include "app/web_input.h"

#include <cstring>

#include <emscripten/html5.h>

namespace app {

namespace {
using P = engine::PointerEvent::Kind;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* ev, void* user) {
    auto& in = *static_cast<WebInput*>(user);
    const int kind = type == EMSCRIPTEN_EVENT_TOUCHSTART ? 0 : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? 2 : 1;
    for (int i = 0; i < ev->numTouches; ++i) {
        const EmscriptenTouchPoint& t = ev->touches[i];
        if (!t.isChanged) continue;
        in.Touch(kind, t.identifier, static_cast<float>(t.targetX), static_cast<float>(t.targetY));
    }
    return EM_TRUE;  // no made-up mouse events, no scrolling or zooming of the page
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* ev, void* user) {
    if (ev->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    const int kind = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? 0 : type == EMSCRIPTEN_EVENT_MOUSEUP ? 1 : 2;
    static_cast<WebInput*>(user)->Mouse(kind, static_cast<float>(ev->targetX), static_cast<float>(ev->targetY));
    return type != EMSCRIPTEN_EVENT_MOUSEMOVE;
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* ev, void* user) {
    // One step of a wheel is about a hundred pixels of scrolling, whatever the page's units.
    const float scale = ev->deltaMode == DOM_DELTA_PIXEL ? 0.01f : ev->deltaMode == DOM_DELTA_LINE ? 1.0f / 3.0f : 1.0f;
    static_cast<WebInput*>(user)->Wheel(static_cast<float>(ev->mouse.targetX), static_cast<float>(ev->mouse.targetY),
                                        -static_cast<float>(ev->deltaX) * scale, -static_cast<float>(ev->deltaY) * scale);
    return EM_TRUE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* ev, void* user) {
    auto& in = *static_cast<WebInput*>(user);
    if (std::strcmp(ev->code, "Space") == 0) {
        if (!ev->repeat) in.Space(type == EMSCRIPTEN_EVENT_KEYDOWN);
        return EM_TRUE;  // the page must not scroll
    }
    if (std::strcmp(ev->code, "Escape") == 0) {
        if (type == EMSCRIPTEN_EVENT_KEYDOWN && !ev->repeat) in.Escape();
        return EM_TRUE;
    }
    return EM_FALSE;  // every other key keeps its meaning to the browser
}
}  // namespace

WebInput::WebInput(const char* target, engine::InputSystem& input, std::function<void()> onEscape)
    : target_(target), input_(input), onEscape_(std::move(onEscape)) {
    emscripten_set_touchstart_callback(target_, this, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(target_, this, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(target_, this, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(target_, this, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(target_, this, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(target_, this, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(target_, this, EM_TRUE, OnMouse);
    emscripten_set_wheel_callback(target_, this, EM_TRUE, OnWheel);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
}

WebInput::~WebInput() {
    emscripten_set_touchstart_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_wheel_callback(target_, nullptr, EM_TRUE, nullptr);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
}

void WebInput::Touch(int kind, long long finger, float x, float y) {
    const P k = kind == 0 ? P::Down : kind == 1 ? P::Up : P::Move;
    const int id = fingers_.Of(finger, k == P::Down);
    if (id < 0) return;
    input_.Push({k, id, {x, height_ - y}, {}});
    if (k == P::Up) fingers_.Lift(finger);
}

void WebInput::Mouse(int kind, float x, float y) {
    const P k = kind == 0 ? P::Down : kind == 1 ? P::Up : P::Move;
    // A release outside the canvas that pressed is still a release; one without a press is not.
    if (k == P::Down) mouseDown_ = true;
    if (k == P::Up && !mouseDown_) return;
    if (k == P::Up) mouseDown_ = false;
    input_.Push({k, kMousePointer, {x, height_ - y}, {}});
}

void WebInput::Wheel(float x, float y, float dx, float dy) {
    input_.Push({P::Scroll, kMousePointer, {x, height_ - y}, {}, {dx, dy}});
}

void WebInput::Space(bool down) {
    if (down == spaceDown_) return;
    spaceDown_ = down;
    input_.Push({down ? P::Down : P::Up, kSpacePointer, {width_ * 0.5f, height_ * 0.5f}, {}});
}

}  // namespace app
