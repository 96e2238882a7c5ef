#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Computed("drawColor", [](const Graphic& g) { return g.DrawColor(); });
}

void Graphic::SetColor(const Color& c) {
    if (c == color) return;
    color = c;
    SetDirty();
}

void Graphic::SetRendererColor(const Color& c) {
    if (c == rendererColor_) return;
    rendererColor_ = c;
    SetDirty();
}

void Graphic::SetRendererAlpha(float a) {
    Color c = rendererColor_;
    c.a = a;
    SetRendererColor(c);
}

RectTransform* Graphic::rectTransform() const { return object().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return object().GetComponentInParent<Canvas>(); }

bool Graphic::IsRaycastLocationValid(Vec2 screen) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    return rt->rect().Contains(rt->ScreenToLocal(screen));
}

float Graphic::EffectiveAlpha() const {
    return std::clamp(color.a * rendererColor_.a, 0.0f, 1.0f) * CanvasGroup::AlphaAt(object());
}

Color Graphic::DrawColor() const {
    return {color.r * rendererColor_.r, color.g * rendererColor_.g, color.b * rendererColor_.b, EffectiveAlpha()};
}

}  // namespace engine
