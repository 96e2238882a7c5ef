// The touch pad: one pointer followed from press to release, its offset written into two
// virtual axes as (offset / radius)² along the offset, the drag threshold per axis, the swipe
// style, and the touch background sized to its camera's view.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "framework/input/background_controller.h"
#include "framework/input/touch_pad.h"
#include "input_test_support.h"

using Kobu::InputSystem::TouchPad;
using engine::Vec2;

namespace {

class Pad : public inputtest::PointerFixture {
protected:
    void SetUp() override {
        events->pixelDragThreshold = 10;
        pad = Surface("Pad")->AddComponent<TouchPad>();
        pad->SetRadius(100);
        pad->AddOnDown(nullptr, [this](engine::PointerEventData&) { ++downs; });
        pad->AddOnDrag(nullptr, [this](engine::PointerEventData&) { ++drags; });
        pad->AddOnUp(nullptr, [this](engine::PointerEventData&) { ++ups; });
    }
    Vec2 Axes() const {
        const engine::VirtualAxes& a = input.virtualAxes();
        return {a.GetAxis("Horizontal"), a.GetAxis("Vertical")};
    }
    void ExpectAxes(float x, float y) {
        EXPECT_NEAR(Axes().x, x, 1e-5f);
        EXPECT_NEAR(Axes().y, y, 1e-5f);
    }
    TouchPad* pad = nullptr;
    int downs = 0, drags = 0, ups = 0;
};

TEST_F(Pad, OutputGrowsWithTheSquareOfTheOffset) {
    EXPECT_TRUE(input.virtualAxes().Exists("Horizontal"));
    EXPECT_TRUE(input.virtualAxes().Exists("Vertical"));
    Down({300, 600});
    Move({350, 600});
    ExpectAxes(0.25f, 0);
    Move({500, 600});
    ExpectAxes(4, 0);
    Move({300, 500});
    ExpectAxes(0, -1);
    Up({300, 500});
    ExpectAxes(0, 0);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(drags, 3);
}

TEST_F(Pad, OffsetsUnderTheThresholdCountAsZeroPerAxis) {
    Down({300, 600});
    Move({360, 609});  // y under the threshold
    ExpectAxes(0.36f, 0);
    Move({305, 660});  // x under the threshold
    ExpectAxes(0, 0.36f);
    Move({306, 607});  // both: nothing, although the pointer is off the centre
    ExpectAxes(0, 0);
}

TEST_F(Pad, SwipeMeasuresEachFrameAndAStillPointerGivesNothing) {
    pad->controlStyle = TouchPad::ControlStyle::Swipe;
    Down({300, 600});
    Move({340, 600});
    ExpectAxes(0.16f, 0);  // 40 px this frame
    engine.Frame(0.02f);   // it stands still: nothing, however far from the press
    ExpectAxes(0, 0);
    Move({300, 600});
    ExpectAxes(-0.16f, 0);
}

TEST_F(Pad, ASecondFingerChangesNothing) {
    Down({300, 600}, 1);
    Down({100, 100}, 2);
    Move({200, 100}, 2);
    Up({200, 100}, 2);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(drags, 0);
    EXPECT_EQ(ups, 0);
    EXPECT_TRUE(pad->dragging());
    EXPECT_EQ(pad->trackedPointerId(), 1);
    Move({350, 600}, 1);
    ExpectAxes(0.25f, 0);
    Up({350, 600}, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(pad->trackedPointerId(), -1);
}

TEST_F(Pad, WithoutARadiusTheOutputIsZeroAndDisablingRemovesTheAxes) {
    TouchPad* fresh = Surface("Fresh")->AddComponent<TouchPad>();
    fresh->SetRadius(0);  // a radius of nothing is no radius: no infinite scale leaks out
    fresh->horizontalAxisName = "H2";
    fresh->verticalAxisName = "V2";
    fresh->SetEnabled(false);
    fresh->SetEnabled(true);
    EXPECT_TRUE(input.virtualAxes().Exists("H2"));
    Down({300, 600});  // the front surface (Fresh) takes it
    Move({350, 600});
    EXPECT_EQ(input.virtualAxes().GetAxis("H2"), 0.0f);
    Up({350, 600});
    fresh->SetEnabled(false);
    EXPECT_FALSE(input.virtualAxes().Exists("H2"));
    EXPECT_FALSE(input.virtualAxes().Exists("V2"));
}

TEST_F(Pad, OnlyTheAxesAskedForAreMadeAndWritten) {
    pad->SetEnabled(false);
    pad->axesToUse = TouchPad::AxisOption::OnlyVertical;
    pad->SetEnabled(true);
    EXPECT_FALSE(input.virtualAxes().Exists("Horizontal"));
    EXPECT_TRUE(input.virtualAxes().Exists("Vertical"));
    Down({300, 600});
    Move({350, 650});
    EXPECT_NEAR(input.virtualAxes().GetAxis("Vertical"), 50 * std::sqrt(5000.0f) / 10000, 1e-5f);
}

TEST(Background, FillsTheViewOfItsCameraAtTheFarEnd) {
    engine::Engine engine;
    engine::InputSystem input{engine};
    input.SetScreenSize({720, 1280});
    engine::Object* cam = engine.CreateObject("Camera");
    auto* camera = cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 60;
    camera->farClipPlane = 101;
    // Made inactive so that the fields are in place when it comes to life.
    engine::Object* bg = engine.CreateObject("Background", &cam->transform());
    bg->SetActive(false);
    bg->AddComponent<engine::MeshRenderer>();
    auto* box = bg->AddComponent<engine::BoxCollider>();
    bg->AddComponent<Kobu::InputSystem::BackgroundController>();
    bg->SetActive(true);
    const float h = 2 * std::tan(30 * 3.14159265f / 180) * 100;
    EXPECT_NEAR(h, 115.47f, 0.01f);
    EXPECT_NEAR(bg->transform().localPosition.z, 100, 1e-4f);
    EXPECT_NEAR(bg->transform().localScale.y, h, 1e-3f);
    EXPECT_NEAR(bg->transform().localScale.x, h * 720 / 1280, 1e-3f);
    // The box, in the scaled object's units, covers the same view.
    EXPECT_NEAR(box->size.x * bg->transform().localScale.x, h * 720 / 1280, 1e-3f);
    EXPECT_NEAR(box->size.y * bg->transform().localScale.y, h, 1e-3f);
}

TEST(Background, WithoutACameraNothingIsResized) {
    engine::Engine engine;
    engine::Object* bg = engine.CreateObject("Background");
    bg->SetActive(false);
    auto* box = bg->AddComponent<engine::BoxCollider>();
    auto* c = bg->AddComponent<Kobu::InputSystem::BackgroundController>();
    bg->SetActive(true);
    EXPECT_EQ(c->CalculateHeight(), 0.0f);
    EXPECT_EQ(box->size, engine::Vec3(1.0f));
    EXPECT_EQ(bg->transform().localPosition, engine::Vec3(0.0f));
}

}  // namespace
