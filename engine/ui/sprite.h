#pragma once
// A sprite: a rectangle of a texture, with the borders that sliced drawing keeps unscaled.
// Data asset: {"type": "Sprite", "texture": "ui/panel.png", "rect": [x, y, w, h],
// "border": [left, bottom, right, top], "pixelsPerUnit": 100}. The rectangle is in pixels of
// the texture, x right and y down from its top left pixel (as Texture::GetPixel); without one
// (or with a zero size) the sprite is the whole texture.
#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/texture.h"

namespace engine {

class Sprite final : public Asset {
public:
    const Texture* texture = nullptr;
    Vec4 rect{0.0f};    // x, y, w, h in texture pixels; zero size: the whole texture
    Vec4 border{0.0f};  // left, bottom, right, top in texture pixels
    float pixelsPerUnit = 100.0f;

    // The rectangle actually used: `rect`, or the whole texture when `rect` has no size.
    Vec4 textureRect() const;
    // Width and height of textureRect() in pixels.
    Vec2 size() const;
    // textureRect() as fractions of the texture (u0, v0, u1, v1): v0 is the sprite's top edge,
    // counted down from the texture's top row, v1 its bottom edge.
    Vec4 uvRect() const;

    AssetProblem CheckFields() const override;

    static void Reflect(TypeBuilder<Sprite>& t);
};

}  // namespace engine
