#pragma once
// The render scale: the factor of the screen resolution at which the scene is drawn (the
// interface is always drawn at full resolution). Read by the drawing backend each frame.
namespace engine::RenderQuality {

inline constexpr float kMinRenderScale = 0.1f;
inline constexpr float kMaxRenderScale = 2.0f;

float renderScale();
// Clamped to kMinRenderScale..kMaxRenderScale.
void SetRenderScale(float scale);

}  // namespace engine::RenderQuality
