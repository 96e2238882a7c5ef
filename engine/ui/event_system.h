#pragma once
// The event system: turns the input service's pointer events into notifications for the
// interface elements and scene objects under the pointers. One per scene, authored in the
// scene data; the most recently enabled one is current() and the only one that dispatches.
//
// For every pointer event, in the input phase:
//   1. Ray cast the position: first the graphics of the canvases, front to back (highest
//      sorting order first, then the last drawn), skipping graphics that are not raycast
//      targets or sit under a canvas group that does not block raycasts; then, when no
//      graphic is hit, the physics colliders seen by the cameras with a PhysicsRaycaster
//      (nearest first). The first hit is the pointer's target.
//   2. Enter/exit: objects the pointer left get OnPointerExit, objects it entered (the target
//      and its parents up to the common parent) OnPointerEnter.
//   3. A press sends OnPointerDown to the nearest handler on the target or its parents; the
//      element that takes it (or, without one, the nearest click handler) is the pressed
//      element. The nearest drag handler gets OnInitializePotentialDrag.
//   4. A move past pixelDragThreshold from the press starts a drag: OnBeginDrag, then OnDrag
//      for each move; the pressed element loses the press (OnPointerUp, no click) when it is
//      not the one dragged.
//   5. A release sends OnPointerUp to the pressed element, OnPointerClick when the release is
//      over the same element that took the press, OnDrop to the nearest drop handler under
//      the pointer when dragging, then OnEndDrag. Touches leave (OnPointerExit) on release;
//      the mouse stays over what it is over.
//   6. A scroll sends OnScroll to the nearest scroll handler under the pointer.
// Pointers are independent: each id has its own state, so several touches work at once.
// A handler is a component implementing one of the interfaces of pointer_event_data.h on an
// active object, enabled.
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class InputSystem;

struct UiRaycastResult {
    Object* object = nullptr;
    bool isUi = false;           // a graphic (else a physics collider)
    Vec3 worldPosition{0.0f};    // physics hits
    float distance = 0.0f;       // physics hits
};

class EventSystem final : public Component {
public:
    static constexpr int kClickPointerId = -1;
    ~EventSystem() override;

    int pixelDragThreshold = 10;

    // The event system in charge, or null.
    static EventSystem* current();

    // Handles one pointer event now (the input service calls this in the input phase).
    void ProcessPointerEvent(const PointerEvent& e);

    // A press and a release at the centre of the element's ScreenRect(), handled at once
    // through the same steps as any pointer (pointer id kClickPointerId). Whatever is in
    // front there gets them, as it would a player's. Returns false (and sends nothing) when
    // the object is not an active interface element (no RectTransform, inactive, or not on a
    // canvas); otherwise true when the press reached the element or one of its children.
    bool Click(Object& uiObject);

    // Every hit at a screen position, front first (the graphics, then the colliders).
    void RaycastAll(Vec2 screen, std::vector<UiRaycastResult>& out) const;
    // The front hit, or null.
    Object* Raycast(Vec2 screen) const;

    // What the pointer is over, as of its last event (null if nothing or no such pointer).
    Object* currentPointerTarget(int pointerId) const;
    // The pointer's state, or null if it has not been seen.
    const PointerEventData* pointerData(int pointerId) const;
    bool IsPointerPressed(int pointerId) const;

    static void Reflect(TypeBuilder<EventSystem>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Pointer {
        PointerEventData data;
        Handle<Object> enter, press, rawPress, drag, lastPress;
        std::vector<Handle<Object>> hovered;  // the target and its parents that got enter
        bool down = false;
    };
    Pointer& PointerFor(int id);
    static void Sync(Pointer& p);  // raw pointers of the data from the handles
    void Hover(Pointer& p, Object* target);
    void Press(Pointer& p, Object* target);
    void Release(Pointer& p, Object* target);
    void Move(Pointer& p);
    void ExitAll(Pointer& p);

    std::map<int, Pointer> pointers_;
    bool clicking_ = false;
    InputSystem* input_ = nullptr;
    Subscription subscription_ = 0;
    mutable std::vector<UiRaycastResult> hits_;
};

}  // namespace engine
