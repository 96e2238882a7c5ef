#pragma once
// Colour fades of materials. They go through the renderer (or decal projector) that owns the
// material, never through a material pointer: the owner looks the material up at every update,
// so a tween never holds on to a material that was replaced, and it stops when the owner is
// destroyed. They change the owner's own material instances (made on first use, see
// renderer.h), never the shared assets.
//
//   engine::tween::MaterialColor(*renderer, 1, engine::Color::White(), 0.15f);
#include <cstddef>
#include <string_view>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Renderer;
class DecalProjector;
}  // namespace engine

namespace engine::tween {

// The main colour of the renderer's own material `materialIndex`. A slot the renderer does not
// have is reported as an error and no tween is made.
Tween MaterialColor(Renderer& renderer, size_t materialIndex, const Color& to, float duration);
// A named colour property ("_TopColor") of that material.
Tween MaterialColor(Renderer& renderer, size_t materialIndex, std::string_view property, const Color& to,
                    float duration);
// The main colour of the decal renderer's own material. While the projector has no renderer
// (switched off) the tween runs without effect.
Tween MaterialColor(DecalProjector& decal, const Color& to, float duration);

}  // namespace engine::tween
