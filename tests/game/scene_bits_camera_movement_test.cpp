// The stage camera's glide: it starts behind its authored position, slows down at a constant
// rate to a creep, lands exactly on the authored position and switches itself off.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/engine.h"
#include "game/cutting/camera_movement.h"

using engine::Vec3;

namespace {

constexpr float kDt = 1.0f / 60.0f;

class CameraGlide : public ::testing::Test {
protected:
    // A camera authored at `position`; `edit` sets editor fields before the camera's creation.
    CameraMovement& AddCamera(Vec3 position, const std::function<void(CameraMovement&)>& edit = {}) {
        engine::Object* o = engine.CreateObject("StageCamera");
        o->SetActive(false);
        o->transform().localPosition = position;
        auto* camera = o->AddComponent<CameraMovement>();
        if (edit) edit(*camera);
        o->SetActive(true);  // created here, with the edited fields
        return *camera;
    }
    static Vec3 Position(const CameraMovement& c) { return c.object().transform().position(); }

    engine::Engine engine;
};

void ExpectSame(Vec3 actual, Vec3 expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

class CameraGlideFrom : public CameraGlide, public ::testing::WithParamInterface<Vec3> {};

}  // namespace

TEST_P(CameraGlideFrom, SlowsToACreepAndLandsExactlyOnItsAuthoredPosition) {
    const Vec3 authored = GetParam();
    CameraMovement& camera = AddCamera(authored);
    ExpectSame(Position(camera), Vec3(authored.x, authored.y, authored.z - 1.5f));

    double t = 0, reachedFloorAt = -1;
    int creepFrames = 0, dips = 0;
    // Far from the origin a float position moves in coarser steps.
    const float far = std::abs(authored.z) + 2.0f;
    const float tolerance = 4.0f * (std::nextafter(far, 2.0f * far) - far) + 1e-6f;
    bool landed = false;
    while (!landed && t < 10.0) {
        const Vec3 before = Position(camera);
        const float speedBefore = camera.speed;
        engine.Frame(kDt);
        t += kDt;
        const Vec3 after = Position(camera);
        landed = after == authored;

        EXPECT_EQ(after.x, authored.x);
        EXPECT_EQ(after.y, authored.y);
        const float moved = after.z - before.z;
        if (!landed) {
            // The move uses the speed from before this frame's decrease.
            EXPECT_NEAR(moved, speedBefore * kDt, tolerance) << "at " << t;
            EXPECT_TRUE(camera.enabled()) << "at " << t;
        } else {
            EXPECT_GT(moved, 0.0f);
            // The landing may close a gap below the arrival distance on top of the step.
            EXPECT_LE(moved, speedBefore * kDt + tolerance + 0.00001f);
        }
        if (speedBefore > 0.1f) {
            EXPECT_NEAR((speedBefore - camera.speed) / kDt, 2.0f / 3.0f, 1e-3f) << "at " << t;
        } else {
            if (reachedFloorAt < 0) reachedFloorAt = t;
            EXPECT_EQ(camera.speed, 0.1f) << "at " << t;
            if (speedBefore == 0.1f && !landed) ++creepFrames;
        }
        if (camera.speed < 0.1f) ++dips;
    }

    ASSERT_TRUE(landed);
    EXPECT_FALSE(camera.enabled());
    EXPECT_LE(dips, 1) << "a speed below the floor lasts one frame at most";
    // From 1.3 to 0.1 at 2/3 per second takes 1.8 s and covers about 1.26 units; the rest
    // of the 1.5 units, about 0.24, is a creep at 0.1 units per second.
    EXPECT_NEAR(reachedFloorAt, 1.8, 2.5 * kDt);
    EXPECT_NEAR(creepFrames * kDt, 2.3, 0.15);

    const float speedAtRest = camera.speed;
    for (int i = 0; i < 30; ++i) engine.Frame(kDt);
    ExpectSame(Position(camera), authored);
    EXPECT_EQ(camera.speed, speedAtRest);
}

INSTANTIATE_TEST_SUITE_P(AuthoredPositions, CameraGlideFrom,
                         ::testing::Values(Vec3(0.0f), Vec3(2.0f, 3.5f, 7.0f), Vec3(-40.0f, 12.0f, 1000.0f)));

TEST_F(CameraGlide, ASpeedBelowTheFloorIsRaisedAfterTheFirstFrame) {
    struct Case {
        float editorSpeed;
        float firstMove;  // the first frame moves at the editor's speed, never backwards
    };
    for (const Case& c : {Case{0.05f, 0.05f * kDt}, Case{0.1f, 0.1f * kDt}, Case{-1.0f, 0.0f}}) {
        SCOPED_TRACE(c.editorSpeed);
        CameraMovement& camera = AddCamera(Vec3(0.0f), [&](CameraMovement& m) { m.speed = c.editorSpeed; });
        const float z0 = Position(camera).z;
        engine.Frame(kDt);
        EXPECT_NEAR(Position(camera).z - z0, c.firstMove, 1e-6f);
        EXPECT_EQ(camera.speed, 0.1f);
        const float z1 = Position(camera).z;
        engine.Frame(kDt);
        EXPECT_NEAR(Position(camera).z - z1, 0.1f * kDt, 1e-6f);
        engine::Destroy(&camera.object());
    }
}

TEST_F(CameraGlide, TheStartOffsetIsAlongTheWorldDepthAxisAndGlidesBackWhenNegative) {
    CameraMovement& camera = AddCamera(Vec3(1.0f, 2.0f, 3.0f), [](CameraMovement& m) {
        m.zStartOffset = -0.5f;
        m.speed = 0.6f;
    });
    ExpectSame(Position(camera), Vec3(1.0f, 2.0f, 3.5f));
    engine.Frame(kDt);
    EXPECT_NEAR(Position(camera).z, 3.5f - 0.6f * kDt, 1e-6f);
    for (int i = 0; i < 600 && camera.enabled(); ++i) engine.Frame(kDt);
    ExpectSame(Position(camera), Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(camera.enabled());
}
