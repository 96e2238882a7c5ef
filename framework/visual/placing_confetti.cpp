/*
 * Turns two screen points into world positions through a camera, moves the emitters there, then
 * shifts them along the world axes. All of it happens in OnEnable, so a later change of camera or
 * screen size has no effect until the next enable.
 */
#include "framework/visual/placing_confetti.h"

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace Kobu::Visual {

void PlacingConfetti::OnEnable() {
    // A scene copied from a template can't link the scene's camera: the main camera stands in.
    const engine::Camera* cam = camera.get() ? camera.get() : engine::Camera::main();
    engine::Object* l = left.get();
    engine::Object* r = right.get();
    if (!cam || !l || !r) {
        engine::Log::Error("PlacingConfetti on \"" + object().name + "\": " +
                           (!cam ? "no camera" : "left and right emitters must be set") + "; the confetti stays where it is");
        return;
    }
    const engine::Vec2 screen = engine::UiScreenSize();
    const int w = static_cast<int>(screen.x), h = static_cast<int>(screen.y);
    const float n = cam->nearClipPlane;
    // On a 1080 x 1920 screen these are (0, 1536) and (1080, 1646); the divisions are in integers,
    // so 1920 / 7 counts as 274.
    const engine::Vec2 lp = LeftScreenPoint(w, h), rp = RightScreenPoint(w, h);
    const engine::Vec2 size(static_cast<float>(w), static_cast<float>(h));
    l->transform().SetPosition(engine::ScreenToWorldPoint(*cam, {lp.x, lp.y, n}, size));
    r->transform().SetPosition(engine::ScreenToWorldPoint(*cam, {rp.x, rp.y, n}, size));
    // The shifts start from the positions just set, so repeated enables do not accumulate them.
    l->transform().SetPosition(l->transform().position() + engine::Vec3(-offset, 0, 0));
    r->transform().SetPosition(r->transform().position() + engine::Vec3(offset, 0, 0));
    r->transform().SetPosition(r->transform().position() + engine::Vec3(0, 0, 5));
    l->transform().SetPosition(l->transform().position() + engine::Vec3(0, 0, 5));
}

}  // namespace Kobu::Visual
