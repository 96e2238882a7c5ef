#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {
std::vector<EventSystem*>& Enabled() {
    static std::vector<EventSystem*> list;
    return list;
}

constexpr float kDoubleClickSeconds = 0.3f;

float UnscaledNow() {
    Engine* e = Engine::CurrentOrNull();
    return e ? static_cast<float>(e->time().unscaledTime) : 0.0f;
}

bool IsInside(const Object* o, const Object& root) {
    for (; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// Touches and scripted clicks leave what they are over when they lift; the mouse stays.
bool LeavesOnRelease(int pointerId) { return pointerId != 0; }
}  // namespace

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold)
        .Computed("current", [](const EventSystem& es) { return EventSystem::current() == &es; });
}

EventSystem* EventSystem::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

EventSystem::~EventSystem() {
    std::erase(Enabled(), this);
    if (input_ && InputSystem::Current() == input_) input_->OnPointer.Remove(subscription_);
}

void EventSystem::OnEnable() {
    Enabled().push_back(this);
    input_ = InputSystem::Current();
    if (input_)
        subscription_ = input_->OnPointer.Add(this, [this](const PointerEvent& e) {
            if (current() == this && isActiveAndEnabled()) ProcessPointerEvent(e);
        });
}

void EventSystem::OnDisable() {
    std::erase(Enabled(), this);
    if (input_ && InputSystem::Current() == input_) input_->OnPointer.Remove(subscription_);
    input_ = nullptr;
    pointers_.clear();
}

EventSystem::Pointer& EventSystem::PointerFor(int id) {
    auto [it, added] = pointers_.try_emplace(id);
    if (added) it->second.data.pointerId = id;
    return it->second;
}

void EventSystem::Sync(Pointer& p) {
    p.data.pointerEnter = p.enter.get();
    p.data.pointerPress = p.press.get();
    p.data.rawPointerPress = p.rawPress.get();
    p.data.pointerDrag = p.drag.get();
}

namespace {
template <class I, class Fn>
bool Send(PointerEventData& data, Object* o, Fn fn) {
    return ExecuteEvent<I>(o, [&](I& h) { fn(h, data); });
}
}  // namespace

// ---- ray casts ----

void EventSystem::RaycastAll(Vec2 screen, std::vector<UiRaycastResult>& out) const {
    out.clear();
    std::vector<Canvas*> canvases = Canvas::SortingRoots();
    std::vector<Graphic*> graphics;
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        graphics.clear();
        (*c)->CollectGraphics(graphics);
        for (auto g = graphics.rbegin(); g != graphics.rend(); ++g) {
            const Graphic& gr = **g;
            if (!gr.raycastTarget) continue;
            if (!gr.IsRaycastLocationValid(screen)) continue;
            if (!CanvasGroup::BlocksRaycastsAt(gr.object())) continue;
            out.push_back({&gr.object(), true, Vec3(screen, 0.0f), 0.0f});
        }
    }
    for (const PhysicsRaycaster* r : PhysicsRaycaster::All()) r->Raycast(screen, out);
}

Object* EventSystem::Raycast(Vec2 screen) const {
    RaycastAll(screen, hits_);
    return hits_.empty() ? nullptr : hits_.front().object;
}

// ---- dispatch ----

void EventSystem::ProcessPointerEvent(const PointerEvent& e) {
    Pointer& p = PointerFor(e.pointerId);
    PointerEventData& d = p.data;
    d.delta = e.position - d.position;
    d.position = e.position;
    d.scrollDelta = e.kind == PointerEvent::Kind::Scroll ? e.scrollDelta : Vec2(0.0f);
    RaycastAll(e.position, hits_);
    Object* target = hits_.empty() ? nullptr : hits_.front().object;
    d.hitObject = target;
    d.worldPosition = hits_.empty() ? Vec3(0.0f) : hits_.front().worldPosition;

    switch (e.kind) {
        case PointerEvent::Kind::Down:
            if (p.down) Release(p, target);  // a lost release: finish the old press first
            Hover(p, target);
            Press(p, target);
            break;
        case PointerEvent::Kind::Move:
            Hover(p, target);
            Move(p);
            break;
        case PointerEvent::Kind::Up:
            // A release ends the press where it is; movement up to it came as moves.
            if (p.down) Release(p, target);
            if (LeavesOnRelease(e.pointerId))
                ExitAll(p);
            else
                Hover(p, target);
            break;
        case PointerEvent::Kind::Scroll:
            Hover(p, target);
            Sync(p);
            Send<IScrollHandler>(d, FindEventHandler<IScrollHandler>(target),
                                 [](IScrollHandler& h, PointerEventData& x) { h.OnScroll(x); });
            break;
    }
    Sync(p);
}

void EventSystem::Hover(Pointer& p, Object* target) {
    if (!target || !p.enter) {
        ExitAll(p);
        if (!target) return;
    }
    if (p.enter.get() == target) return;
    // The nearest object above the target that the pointer is already over stays entered.
    Object* common = nullptr;
    for (Object* t = target; t && !common; t = t->parent())
        for (auto& h : p.hovered)
            if (h.get() == t) {
                common = t;
                break;
            }
    std::vector<Handle<Object>> left = std::move(p.hovered);
    p.hovered.clear();
    p.enter = target;
    Sync(p);
    for (auto& h : left) {
        Object* o = h.get();
        if (!o) continue;
        if (o == common) break;
        Send<IPointerExitHandler>(p.data, o, [](IPointerExitHandler& x, PointerEventData& d) { x.OnPointerExit(d); });
    }
    for (Object* t = target; t; t = t->parent()) p.hovered.emplace_back(t);
    for (Object* t = target; t && t != common; t = t->parent())
        Send<IPointerEnterHandler>(p.data, t, [](IPointerEnterHandler& x, PointerEventData& d) { x.OnPointerEnter(d); });
}

void EventSystem::ExitAll(Pointer& p) {
    std::vector<Handle<Object>> left = std::move(p.hovered);
    p.hovered.clear();
    p.enter = nullptr;
    Sync(p);
    for (auto& h : left)
        if (Object* o = h.get())
            Send<IPointerExitHandler>(p.data, o, [](IPointerExitHandler& x, PointerEventData& d) { x.OnPointerExit(d); });
}

void EventSystem::Press(Pointer& p, Object* target) {
    PointerEventData& d = p.data;
    d.eligibleForClick = true;
    d.delta = Vec2(0.0f);
    d.dragging = false;
    d.pressPosition = d.position;
    p.down = true;
    p.rawPress = target;
    p.press = nullptr;
    p.drag = nullptr;
    Sync(p);

    Object* pressed = FindEventHandler<IPointerDownHandler>(target);
    if (pressed)
        Send<IPointerDownHandler>(d, pressed, [](IPointerDownHandler& h, PointerEventData& x) { h.OnPointerDown(x); });
    else
        pressed = FindEventHandler<IPointerClickHandler>(target);

    const float now = UnscaledNow();
    if (pressed && pressed == p.lastPress.get() && now - d.clickTime < kDoubleClickSeconds)
        ++d.clickCount;
    else
        d.clickCount = 1;
    d.clickTime = now;
    p.press = pressed;
    p.lastPress = pressed;

    if (Object* drag = FindEventHandler<IDragHandler>(target)) {
        p.drag = drag;
        Sync(p);
        Send<IInitializePotentialDragHandler>(
            d, drag, [](IInitializePotentialDragHandler& h, PointerEventData& x) { h.OnInitializePotentialDrag(x); });
    }
    Sync(p);
}

void EventSystem::Move(Pointer& p) {
    PointerEventData& d = p.data;
    if (!p.down || !p.drag) return;
    if (!d.dragging) {
        const Vec2 off = d.position - d.pressPosition;
        const float t = static_cast<float>(std::max(pixelDragThreshold, 0));
        if (off.x * off.x + off.y * off.y < t * t) return;
        Sync(p);
        Send<IBeginDragHandler>(d, p.drag.get(), [](IBeginDragHandler& h, PointerEventData& x) { h.OnBeginDrag(x); });
        d.dragging = true;
    }
    if (!p.drag) return;  // the begin-drag handler went away
    if (p.press.get() != p.drag.get()) {
        // The press turns into a drag of another element: the pressed one lets go, no click.
        Object* pressed = p.press.get();
        Sync(p);
        if (pressed) Send<IPointerUpHandler>(d, pressed, [](IPointerUpHandler& h, PointerEventData& x) { h.OnPointerUp(x); });
        d.eligibleForClick = false;
        p.press = nullptr;
        p.rawPress = nullptr;
    }
    Sync(p);
    Send<IDragHandler>(d, p.drag.get(), [](IDragHandler& h, PointerEventData& x) { h.OnDrag(x); });
}

void EventSystem::Release(Pointer& p, Object* target) {
    PointerEventData& d = p.data;
    Sync(p);
    Object* pressed = p.press.get();
    if (pressed) Send<IPointerUpHandler>(d, pressed, [](IPointerUpHandler& h, PointerEventData& x) { h.OnPointerUp(x); });
    Object* clickHandler = FindEventHandler<IPointerClickHandler>(target);
    pressed = p.press.get();
    Sync(p);
    if (pressed && pressed == clickHandler && d.eligibleForClick)
        Send<IPointerClickHandler>(d, pressed, [](IPointerClickHandler& h, PointerEventData& x) { h.OnPointerClick(x); });
    if (p.drag && d.dragging)
        Send<IDropHandler>(d, FindEventHandler<IDropHandler>(target),
                           [](IDropHandler& h, PointerEventData& x) { h.OnDrop(x); });
    d.eligibleForClick = false;
    p.press = nullptr;
    p.rawPress = nullptr;
    Sync(p);
    if (Object* drag = p.drag.get(); drag && d.dragging)
        Send<IEndDragHandler>(d, drag, [](IEndDragHandler& h, PointerEventData& x) { h.OnEndDrag(x); });
    d.dragging = false;
    p.drag = nullptr;
    p.down = false;
    Sync(p);
}

// ---- queries and clicks ----

bool EventSystem::Click(Object& uiObject) {
    const RectTransform* rt = uiObject.GetComponent<RectTransform>();
    if (!rt || !uiObject.activeInHierarchy() || !rt->canvas()) return false;
    if (clicking_) {
        Log::Error("EventSystem: a click on " + uiObject.Path() + " was asked for while a click was being handled; dropped");
        return false;
    }
    clicking_ = true;
    const Vec2 centre = rt->ScreenRect().center();
    const bool reached = IsInside(Raycast(centre), uiObject);
    ProcessPointerEvent({PointerEvent::Kind::Down, kClickPointerId, centre, {}, {}});
    ProcessPointerEvent({PointerEvent::Kind::Up, kClickPointerId, centre, {}, {}});
    clicking_ = false;
    return reached;
}

Object* EventSystem::currentPointerTarget(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : it->second.enter.get();
}

const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    if (it == pointers_.end()) return nullptr;
    Sync(const_cast<Pointer&>(it->second));  // objects destroyed since read as null
    return &it->second.data;
}

bool EventSystem::IsPointerPressed(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.down;
}

}  // namespace engine
