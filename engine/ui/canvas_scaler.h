#pragma once
// Sets the scale factor of the canvas on the same object from the screen size. With
// ScaleWithScreenSize, a layout made for referenceResolution keeps its proportions: the
// factor is interpolated in log space between width ratio (matchWidthOrHeight 0) and height
// ratio (1), so a 720x1280 layout matched on width fits 9:16 to 9:21 phones, and matched on
// height fits landscape windows. screenMatchMode Expand takes the smaller of the two ratios,
// so the whole reference layout is always on the screen (portrait phones of any height and
// landscape desktop windows alike); Shrink takes the larger.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/ui/enum_names.h"

namespace engine {

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
    enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    Vec2 referenceResolution{720.0f, 1280.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;  // 0 width, 1 height
    float scaleFactor = 1.0f;         // ConstantPixelSize

    // The factor for a screen of this size (1 for sizes or settings that make none).
    float ScaleFactorFor(Vec2 screenSize) const;

    static void Reflect(TypeBuilder<CanvasScaler>& t);
};

ENGINE_NAMED_ENUM_CODEC(CanvasScaler::ScaleMode, "ConstantPixelSize", "ScaleWithScreenSize");
ENGINE_NAMED_ENUM_CODEC(CanvasScaler::ScreenMatchMode, "MatchWidthOrHeight", "Expand", "Shrink");

}  // namespace engine
