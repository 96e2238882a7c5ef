#pragma once
// Places a left and a right confetti emitter at the upper screen corners, on the camera's
// near plane, every time it is enabled: the left one a fifth of the screen height below the
// top left corner, the right one a seventh below the top right corner, each pushed `offset`
// outwards along world x and both 5 units along world z. It neither starts nor stops them.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/camera.h"

namespace Kobu::Visual {

class PlacingConfetti final : public engine::Component {
public:
    engine::Handle<engine::Camera> camera;
    engine::Handle<engine::Object> left;
    engine::Handle<engine::Object> right;
    float offset = 0;

    // The screen points the two emitters go under, for a screen of w × h pixels.
    static engine::Vec2 LeftScreenPoint(int w, int h) { return {0.0f, static_cast<float>(h - h / 5)}; }
    static engine::Vec2 RightScreenPoint(int w, int h) { return {static_cast<float>(w), static_cast<float>(h - h / 7)}; }

    static void Reflect(engine::TypeBuilder<PlacingConfetti>& b) {
        b.Field("camera", &PlacingConfetti::camera)
            .Field("left", &PlacingConfetti::left)
            .Field("right", &PlacingConfetti::right)
            .Field("offset", &PlacingConfetti::offset);
    }

protected:
    void OnEnable() override;
};

}  // namespace Kobu::Visual
