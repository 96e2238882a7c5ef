// Screen and world points of a camera: WorldToScreenPoint undoes ScreenToWorldPoint, for
// perspective and orthographic cameras that are moved and turned.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace {

TEST(CameraPoints, WorldToScreenUndoesScreenToWorldAndSaysWhatIsBehind) {
    engine::Engine engine;
    auto* cam = engine.CreateObject("Camera")->AddComponent<engine::Camera>();
    cam->transform().SetPosition({1.5f, 4.0f, -6.0f});
    cam->transform().SetRotation(engine::EulerToQuat({35.0f, -10.0f, 3.0f}));
    const engine::Vec2 size(720, 1280);
    for (bool ortho : {false, true}) {
        cam->orthographic = ortho;
        for (const engine::Vec3 screen : {engine::Vec3(360, 640, 5), engine::Vec3(0, 0, 0.5f), engine::Vec3(700, 30, 12),
                                          engine::Vec3(-100, 1500, 3)}) {
            const engine::Vec3 world = engine::ScreenToWorldPoint(*cam, screen, size);
            const engine::Vec3 back = engine::WorldToScreenPoint(*cam, world, size);
            EXPECT_NEAR(back.x, screen.x, 1e-2) << ortho;
            EXPECT_NEAR(back.y, screen.y, 1e-2) << ortho;
            EXPECT_NEAR(back.z, screen.z, 1e-4) << ortho;
        }
    }
    // A point behind the camera has a negative depth.
    cam->orthographic = false;
    const engine::Vec3 behind = cam->transform().position() - cam->transform().rotation() * engine::Vec3(0, 0, 2);
    EXPECT_LT(engine::WorldToScreenPoint(*cam, behind, size).z, 0.0f);
}

}  // namespace
