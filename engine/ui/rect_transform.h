#pragma once
// The rectangle of an interface element, laid out inside its parent's rectangle.
//
// Anchors are fractions of the parent's rectangle (0,0 its bottom left, 1,1 its top right).
// With both anchors at one point the element has the size `sizeDelta` and its pivot sits
// `anchoredPosition` away from that point; with the anchors apart the element stretches with
// the parent and `sizeDelta` is added to the anchored span. The pivot (fractions of the
// element's own rectangle) is the point that `anchoredPosition` places and that the object's
// Transform local scale and z rotation turn and scale about.
//
// The root canvas's rectangle is the whole screen in canvas units (screen pixels divided by
// the canvas scale factor). Nothing is cached: every query lays the element out from the
// current fields, the parents' fields and the screen size, so a resized window, a tweened
// field or a moved parent shows at once.
//
// Coordinates on the screen are pixels, origin at the bottom left, y up.
#include <glm/mat3x3.hpp>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class Canvas;
using Mat3 = glm::mat3;

struct Rect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.y >= min.y && p.x <= max.x && p.y <= max.y; }
    bool operator==(const Rect&) const = default;
};

class RectTransform final : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // The element's rectangle in its own units (canvas units), relative to the pivot.
    Rect rect() const;
    // The rectangle on the screen in pixels: parents' and own scale and the canvas scale
    // applied, rotation ignored.
    Rect ScreenRect() const;
    // The pivot on the screen.
    Vec2 ScreenPoint() const;
    // The pivot's "world position": screen pixels (z 0) on screen-space canvases.
    Vec3 position() const;
    // Moves the element so that its pivot lands on this screen position (z is ignored),
    // by changing anchoredPosition.
    void SetPosition(Vec3 screen);

    // From the element's own units (relative to the pivot) to screen pixels, with every
    // scale and z rotation of the chain: what drawing and hit tests use.
    Mat3 LocalToScreen() const;
    // A screen point in the element's own units (relative to the pivot).
    Vec2 ScreenToLocal(Vec2 screen) const;
    // The four corners on the screen, rotation included: bottom left, top left, top right,
    // bottom right.
    void GetScreenCorners(Vec2 out[4]) const;

    // The nearest enclosing canvas (on this object or a parent), or null.
    Canvas* canvas() const;
    // Layout is computed from the fields on every query, so it is never stale; this is the
    // explicit form for callers that change fields and want the result now (it has nothing
    // to refresh and returns at once).
    void ForceLayout() {}

    static void Reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace engine
