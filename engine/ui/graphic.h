#pragma once
// The base of every drawn interface element (images, texts, the non-drawing hit area). It
// needs a RectTransform on its object and a Canvas on it or a parent to be drawn or hit.
//
// The colour drawn is `color` times the renderer colour (a run-time tint that buttons and
// show/hide code set, like a per-element multiplier), with the alpha of the canvas groups
// above multiplied in. version() grows with every change made through the setters, so a
// draw list can keep what it built until it changes.
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;

    void SetColor(const Color& c);
    // The run-time tint (not saved with the data): colour multiplier including alpha.
    const Color& rendererColor() const { return rendererColor_; }
    void SetRendererColor(const Color& c);
    void SetRendererAlpha(float a);

    // Whether a screen point hits this element: by default, inside its rectangle (rotation
    // and scale included).
    virtual bool IsRaycastLocationValid(Vec2 screen) const;
    // color.a × renderer alpha × the canvas groups' alpha.
    float EffectiveAlpha() const;
    // The colour to draw with: color × renderer colour, alpha EffectiveAlpha().
    Color DrawColor() const;
    // Hit but never drawn (the non-drawing graphic).
    virtual bool drawsNothing() const { return false; }

    uint32_t version() const { return version_; }
    void SetDirty() { ++version_; }

    RectTransform* rectTransform() const;
    Canvas* canvas() const;

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    void OnEnable() override { SetDirty(); }
    void OnDisable() override { SetDirty(); }
    void OnValidate() override { SetDirty(); }

private:
    Color rendererColor_{1, 1, 1, 1};
    uint32_t version_ = 1;
};

}  // namespace engine
