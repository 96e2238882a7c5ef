#pragma once
// An image: a sprite (or, without one, a plain coloured rectangle) drawn in the element's
// rectangle. Simple stretches it; Sliced keeps the sprite's borders unscaled and stretches
// the middle; Filled draws only the fillAmount part (a bar along x or y, or a pie).
// fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360 0 bottom,
// 1 right, 2 top, 3 left (clockwise from there).
#include "engine/core/reflect.h"
#include "engine/ui/enum_names.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"

namespace engine {

class Image final : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    const Sprite* sprite = nullptr;
    Type type = Type::Simple;  // "imageType" in data
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    float fillAmount = 1.0f;  // 0..1
    bool fillClockwise = true;  // Radial360
    bool preserveAspect = false;

    void SetSprite(const Sprite* s);
    void SetFillAmount(float amount);  // clamped to 0..1
    void SetType(Type t);

    // The part of the element's rect() (own units, relative to the pivot) that the picture
    // covers: all of it, or, with preserveAspect (Simple and Filled), the centred largest
    // rectangle of the sprite's aspect.
    Rect DrawRect() const;

    static void Reflect(TypeBuilder<Image>& t);

protected:
    void OnValidate() override;
};

ENGINE_NAMED_ENUM_CODEC(Image::Type, "Simple", "Sliced", "Filled");
ENGINE_NAMED_ENUM_CODEC(Image::FillMethod, "Horizontal", "Vertical", "Radial360");

}  // namespace engine
