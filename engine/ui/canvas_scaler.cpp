#include "engine/ui/canvas_scaler.h"

#include <algorithm>
#include <cmath>

namespace engine {

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

float CanvasScaler::ScaleFactorFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return scaleFactor > 0.0f && std::isfinite(scaleFactor) ? scaleFactor : 1.0f;
    if (!(screen.x > 0 && screen.y > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)) return 1.0f;
    const float wr = screen.x / referenceResolution.x, hr = screen.y / referenceResolution.y;
    float f = 1.0f;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand: f = std::min(wr, hr); break;
        case ScreenMatchMode::Shrink: f = std::max(wr, hr); break;
        case ScreenMatchMode::MatchWidthOrHeight: {
            const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            const float logWidth = std::log2(wr), logHeight = std::log2(hr);
            f = std::exp2(logWidth + (logHeight - logWidth) * match);
            break;
        }
    }
    return std::isfinite(f) && f > 0.0f ? f : 1.0f;
}

}  // namespace engine
