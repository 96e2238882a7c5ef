// Camera rigs: registration with ids from names and types, glides by tweens, snapping back.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "framework/cameras/cameras_manager.h"

namespace {

using Kobu::Visual::Cameras::CameraAnimSettings;
using Kobu::Visual::Cameras::CameraTypes;
using Kobu::Visual::Cameras::CameraUnit;
using Kobu::Visual::Cameras::CamerasManager;

// Steers camera units in a live engine: tests place a unit and a target, start a glide, step the
// engine in frames of 0.02 s and read the transform back. The fixture creates the manager before a
// test can add units, so they are found by id and type through it. A glide advances only while
// frames run, and a new move or a reset replaces the one under way.
class CameraRig : public ::testing::Test {
protected:
    CameraRig() { manager = engine.CreateObject("Cameras")->AddComponent<CamerasManager>(); }
    CameraUnit* Unit(const std::string& name) {
        engine::Object* o = engine.CreateObject(name);
        o->AddComponent<engine::Camera>();
        return o->AddComponent<CameraUnit>();
    }
    // The 1e-4 margin absorbs the rounding that builds up in t. For 0.5 s the loop runs 25 frames,
    // t = 0 to 0.48, and doesn't add a 26th when t lands just under 0.5.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.02f) engine.Frame(0.02f);
    }
    engine::Engine engine;
    // Built from the engine, so it has to be declared after it; it's then destroyed first.
    engine::TweenSystem tweens{engine};
    CamerasManager* manager = nullptr;
};

TEST_F(CameraRig, UnitsRegisterWithAnIdFromTheirNameAndAreFoundByIdAndType) {
    CameraUnit* a = Unit("Rig");
    CameraUnit* b = Unit("Rig");
    EXPECT_EQ(a->Id, b->Id);
    EXPECT_NE(a->Id, Unit("Other")->Id);
    EXPECT_EQ(manager->GetCameraById(a->Id), a);  // the first registered
    EXPECT_EQ(manager->GetCameraByType(CameraTypes::other), a);
    EXPECT_EQ(manager->GetCameraByType(CameraTypes::mainCamera), nullptr);
    EXPECT_EQ(manager->GetCameraById(12345), nullptr);
    EXPECT_NE(a->CameraComponent, nullptr);
    // a, b and the "Other" unit created inside the EXPECT_NE above.
    EXPECT_EQ(manager->count(), 3u);
}

TEST_F(CameraRig, AMoveGlidesToTheTargetAndASecondMoveStartsWhereTheFirstStopped) {
    CameraUnit* u = Unit("Rig");
    engine::Object* target = engine.CreateObject("Target");
    target->transform().SetPosition({10, 0, 0});
    target->transform().SetLocalEulerAngles({0, 90, 0});
    u->MoveCameraToTransform(target->transform(), 1.0f);
    Run(0.5f);
    const float halfway = u->transform().position().x;
    EXPECT_GT(halfway, 0.5f);
    EXPECT_LT(halfway, 9.5f);
    engine::Object* back = engine.CreateObject("Back");
    CameraAnimSettings s;
    s.moveTime = 1.0f;
    s.hasRotationData = false;
    // Taken in mid-glide, so the second move has to keep the angle the first one had reached, not
    // 0 or 90.
    const engine::Vec3 rotationBefore = u->transform().eulerAngles();
    u->MoveCameraToTransform(back->transform(), s);
    engine.Frame(0.02f);
    EXPECT_LT(u->transform().position().x, halfway + 0.01f);  // from where it stood, towards 0
    Run(1.1f);
    EXPECT_NEAR(u->transform().position().x, 0.0f, 1e-3f);
    EXPECT_NEAR(u->transform().eulerAngles().y, rotationBefore.y, 1e-2f);  // no rotation data: kept
}

TEST_F(CameraRig, ResetSnapsToThePivotAndStopsAMoveWithoutAPivotItDoesNothing) {
    CameraUnit* lonely = Unit("Lonely");
    lonely->transform().SetPosition({1, 2, 3});
    lonely->ResetTransform();
    EXPECT_EQ(lonely->transform().position(), engine::Vec3(1, 2, 3));

    CameraUnit* u = Unit("Rig");
    engine::Object* pivot = engine.CreateObject("Pivot");
    pivot->transform().SetPosition({0, 5, -5});
    u->SetDefaultPivot(pivot);
    engine::Object* target = engine.CreateObject("Target");
    target->transform().SetPosition({10, 0, 0});
    u->MoveCameraToTransform(target->transform(), 1.0f);
    Run(0.3f);
    u->ResetTransform();
    EXPECT_EQ(u->transform().position(), engine::Vec3(0, 5, -5));
    // The glide had 0.7 s left at the reset; a surviving tween would have ended at x = 10 by now.
    Run(1.0f);
    EXPECT_EQ(u->transform().position(), engine::Vec3(0, 5, -5));  // the move was stopped
}

}  // namespace
