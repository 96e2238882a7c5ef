#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base(TypeRegistry::Global().Component<Graphic>("Graphic"))
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)  // "type" names the component in data
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect);
}

void Image::OnValidate() {
    fillAmount = std::isfinite(fillAmount) ? std::clamp(fillAmount, 0.0f, 1.0f) : 1.0f;
    fillOrigin = std::clamp(fillOrigin, 0, fillMethod == FillMethod::Radial360 ? 3 : 1);
    SetDirty();
}

void Image::SetSprite(const Sprite* s) {
    if (s == sprite) return;
    sprite = s;
    SetDirty();
}

void Image::SetFillAmount(float amount) {
    const float a = std::isfinite(amount) ? std::clamp(amount, 0.0f, 1.0f) : 0.0f;
    if (a == fillAmount) return;
    fillAmount = a;
    SetDirty();
}

void Image::SetType(Type t) {
    if (t == type) return;
    type = t;
    SetDirty();
}

Rect Image::DrawRect() const {
    const RectTransform* rt = rectTransform();
    if (!rt) return {};
    Rect r = rt->rect();
    if (!preserveAspect || type == Type::Sliced || !sprite) return r;
    const Vec2 s = sprite->size();
    const Vec2 size = r.size();
    if (!(s.x > 0 && s.y > 0 && size.x > 0 && size.y > 0)) return r;
    const float spriteAspect = s.x / s.y, rectAspect = size.x / size.y;
    Vec2 fit = size;
    if (spriteAspect > rectAspect)
        fit.y = size.x / spriteAspect;
    else
        fit.x = size.y * spriteAspect;
    const Vec2 c = r.center();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

}  // namespace engine
