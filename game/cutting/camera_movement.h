#pragma once
// Glides the stage camera into its authored position at the start of a level. On creation the
// camera steps back zStartOffset units along the world depth axis; each frame it moves
// straight towards the authored position at `speed`, which falls by 1 / speedDeceleration
// per second down to a floor, and it lands exactly on the position and switches itself off.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class CameraMovement final : public engine::Component {
public:
    float speed = 1.3f;              // units per second; falls as the glide goes on
    float speedDeceleration = 1.5f;  // seconds for the speed to fall by one unit per second
    float zStartOffset = 1.5f;       // how far behind its authored position the camera starts

    static void Reflect(engine::TypeBuilder<CameraMovement>& t) {
        t.Field("speed", &CameraMovement::speed)
            .Field("speedDeceleration", &CameraMovement::speedDeceleration)
            .Field("zStartOffset", &CameraMovement::zStartOffset);
    }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    float minSpeed = 0.1f;     // the creep at the end of the glide
    engine::Vec3 startPos{0};  // the authored position: the glide's target
};
