#include "engine/render/render_quality.h"

#include <algorithm>
#include <cmath>

namespace engine::RenderQuality {

namespace {
float g_renderScale = 1.0f;
}

float renderScale() { return g_renderScale; }

void SetRenderScale(float scale) {
    if (!std::isfinite(scale)) return;
    g_renderScale = std::clamp(scale, kMinRenderScale, kMaxRenderScale);
}

}  // namespace engine::RenderQuality
