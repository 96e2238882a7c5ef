#include "engine/ui/sprite.h"

namespace engine {

void Sprite::Reflect(TypeBuilder<Sprite>& t) {
    t.Field("texture", &Sprite::texture)
        .Field("rect", &Sprite::rect)
        .Field("border", &Sprite::border)
        .Field("pixelsPerUnit", &Sprite::pixelsPerUnit)
        .Menu("Sprite", "New Sprite");
}

Vec4 Sprite::textureRect() const {
    if (rect.z > 0.0f && rect.w > 0.0f) return rect;
    if (!texture) return Vec4(0.0f);
    return Vec4(0.0f, 0.0f, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
}

Vec2 Sprite::size() const {
    const Vec4 r = textureRect();
    return {r.z, r.w};
}

Vec4 Sprite::uvRect() const {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
    const Vec4 r = textureRect();
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    return {r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h};
}

AssetProblem Sprite::CheckFields() const {
    if (!texture) return {"texture", "missing: a sprite needs a texture"};
    const Vec4 r = textureRect();
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    if (r.x < 0 || r.y < 0 || r.z < 0 || r.w < 0 || r.x + r.z > w || r.y + r.w > h)
        return {"rect", "outside the texture (" + std::to_string(texture->width()) + "x" +
                            std::to_string(texture->height()) + " pixels)"};
    if (border.x < 0 || border.y < 0 || border.z < 0 || border.w < 0 || border.x + border.z > r.z ||
        border.y + border.w > r.w)
        return {"border", "the borders must be positive and fit inside the sprite's rectangle"};
    if (!(pixelsPerUnit > 0.0f)) return {"pixelsPerUnit", "must be greater than 0"};
    return {};
}

}  // namespace engine
