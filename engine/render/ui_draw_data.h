#pragma once
// What the interface draws in one frame, as the GL backend receives it: quads of four
// vertices in screen pixels (origin bottom-left, y up) with premultiplied colours, grouped
// into batches of consecutive quads that share one texture. Made without GL (by the UI
// draw list in engine/ui) and drawn over the scene at the window's full resolution.
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Texture;

struct UiVertex {
    Vec2 position{0, 0};  // screen pixels
    Vec2 uv{0, 0};        // v = 0 at the texture's bottom row
    Color color{1, 1, 1, 1};  // premultiplied by its alpha
};

struct UiBatch {
    const Texture* texture = nullptr;  // null: plain white, for coloured rectangles
    uint32_t firstQuad = 0;
    uint32_t quadCount = 0;
};

struct UiDrawData {
    Vec2 screenSize{1, 1};          // the size the positions are laid out for
    std::vector<UiVertex> vertices;  // four per quad: bottom-left, bottom-right, top-right, top-left
    std::vector<UiBatch> batches;    // in drawing order
    size_t quadCount() const { return vertices.size() / 4; }
};

// Builds a frame's interface for the backend (engine/ui's draw list is one).
class UiDrawSource {
public:
    virtual ~UiDrawSource() = default;
    // What to draw over this frame's scene; `drawableSize` is the window's size in pixels.
    // The data lives until the next call.
    virtual const UiDrawData& BuildUi(Engine& engine, Vec2 drawableSize) = 0;
};

}  // namespace engine
