#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"

namespace engine {

namespace {

struct Layout {
    Mat3 m{1.0f};  // own units (relative to the pivot) to screen pixels
    Rect rect;     // own rectangle, relative to the pivot
};

Mat3 Translate(Vec2 t) {
    Mat3 m(1.0f);
    m[2] = Vec3(t, 1.0f);
    return m;
}
Mat3 Scale(Vec2 s) {
    Mat3 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}
Mat3 Rotate(const Quat& q) {
    const Vec3 x = q * Vec3(1, 0, 0);
    const float a = std::atan2(x.y, x.x);
    if (a == 0.0f) return Mat3(1.0f);
    Mat3 m(1.0f);
    const float c = std::cos(a), s = std::sin(a);
    m[0][0] = c;
    m[0][1] = s;
    m[1][0] = -s;
    m[1][1] = c;
    return m;
}

Layout ScreenLayout() {
    Layout l;
    l.rect = {Vec2(0.0f), UiScreenSize()};
    return l;
}

// The layout of an object's rectangle. The root canvas covers the screen; an object with
// neither a canvas nor a rectangle lays its children out on the whole screen.
Layout LayoutOf(const Object& o, bool rotation) {
    if (const Canvas* c = o.GetComponent<Canvas>(); c && c->isRootCanvas()) {
        const Vec2 screen = UiScreenSize();
        const float s = c->scaleFactor();
        Layout l;
        const Vec2 size = screen / s;
        l.rect = {-0.5f * size, 0.5f * size};
        l.m = Translate(screen * 0.5f) * Scale(Vec2(s));
        return l;
    }
    const RectTransform* rt = o.GetComponent<RectTransform>();
    if (!rt) return ScreenLayout();
    const Layout parent = o.parent() ? LayoutOf(*o.parent(), rotation) : ScreenLayout();
    const Rect& pr = parent.rect;
    const Vec2 psize = pr.size();
    const Vec2 aMin = pr.min + psize * rt->anchorMin;
    const Vec2 aMax = pr.min + psize * rt->anchorMax;
    const Vec2 size = aMax - aMin + rt->sizeDelta;
    const Vec2 reference = aMin + (aMax - aMin) * rt->pivot;
    const Vec2 pivotPos = reference + rt->anchoredPosition;
    Layout l;
    l.rect = {-rt->pivot * size, (Vec2(1.0f) - rt->pivot) * size};
    const Vec3& s = o.transform().localScale;
    Mat3 local = Translate(pivotPos);
    if (rotation) local = local * Rotate(o.transform().localRotation);
    l.m = parent.m * local * Scale(Vec2(s.x, s.y));
    return l;
}

Vec2 Apply(const Mat3& m, Vec2 p) {
    const Vec3 r = m * Vec3(p, 1.0f);
    return {r.x, r.y};
}

}  // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Computed("screenRect", [](const RectTransform& r) {
            const Rect s = r.ScreenRect();
            return Vec4(s.min.x, s.min.y, s.size().x, s.size().y);
        });
}

Rect RectTransform::rect() const { return LayoutOf(object(), false).rect; }

Rect RectTransform::ScreenRect() const {
    const Layout l = LayoutOf(object(), false);
    const Vec2 a = Apply(l.m, l.rect.min), b = Apply(l.m, l.rect.max);
    return {glm::min(a, b), glm::max(a, b)};
}

Vec2 RectTransform::ScreenPoint() const { return Apply(LayoutOf(object(), false).m, Vec2(0.0f)); }

Vec3 RectTransform::position() const { return Vec3(ScreenPoint(), 0.0f); }

void RectTransform::SetPosition(Vec3 screen) {
    // Where the pivot would be with a zero anchored position, in the parent's units.
    const Vec2 keep = anchoredPosition;
    anchoredPosition = Vec2(0.0f);
    const Object* parent = object().parent();
    const Layout pl = parent ? LayoutOf(*parent, true) : ScreenLayout();
    const Layout here = LayoutOf(object(), true);
    const Mat3 toParent = glm::inverse(pl.m);
    const Vec2 reference = Apply(toParent, Apply(here.m, Vec2(0.0f)));
    const Vec2 target = Apply(toParent, Vec2(screen));
    if (!std::isfinite(target.x) || !std::isfinite(target.y)) {
        anchoredPosition = keep;  // a parent scaled to nothing: there is no such position
        return;
    }
    anchoredPosition = target - reference;
}

Mat3 RectTransform::LocalToScreen() const { return LayoutOf(object(), true).m; }

Vec2 RectTransform::ScreenToLocal(Vec2 screen) const { return Apply(glm::inverse(LocalToScreen()), screen); }

void RectTransform::GetScreenCorners(Vec2 out[4]) const {
    const Layout l = LayoutOf(object(), true);
    out[0] = Apply(l.m, l.rect.min);
    out[1] = Apply(l.m, {l.rect.min.x, l.rect.max.y});
    out[2] = Apply(l.m, l.rect.max);
    out[3] = Apply(l.m, {l.rect.max.x, l.rect.min.y});
}

Canvas* RectTransform::canvas() const { return object().GetComponentInParent<Canvas>(); }

}  // namespace engine
