#pragma once
// What the event system tells an interface element about a pointer, and the interfaces a
// component inherits to hear about it. A component may implement any number of them.
//
// The object fields are valid during the call that receives them (they may be null).
#include "engine/core/math.h"

namespace engine {

class Object;

struct PointerEventData {
    int pointerId = 0;            // 0 the mouse and scripted taps, 1.. touches, -1 EventSystem::Click
    Vec2 position{0.0f};          // screen pixels, origin bottom left
    Vec2 delta{0.0f};             // movement since the pointer's previous event
    Vec2 pressPosition{0.0f};     // where the current press started
    Vec2 scrollDelta{0.0f};
    int clickCount = 0;           // presses in a row on the same element (within 0.3 s)
    float clickTime = 0.0f;       // unscaled time of the last press
    bool dragging = false;
    bool eligibleForClick = false;  // a release now would be a click
    Object* pointerEnter = nullptr;     // what the pointer is over
    Object* pointerPress = nullptr;     // the element that took the press
    Object* rawPointerPress = nullptr;  // the object hit by the press, handler or not
    Object* pointerDrag = nullptr;      // the element being dragged
    Object* hitObject = nullptr;        // what the latest ray cast hit
    Vec3 worldPosition{0.0f};           // where a physics hit touched the collider
};

struct IPointerEnterHandler {
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IPointerDownHandler {
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IInitializePotentialDragHandler {
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};
struct IDropHandler {
    virtual ~IDropHandler() = default;
    virtual void OnDrop(PointerEventData& e) = 0;
};
struct IScrollHandler {
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

}  // namespace engine
