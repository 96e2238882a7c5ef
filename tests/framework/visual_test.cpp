// Pooled effects and confetti placement.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scene_load_on_start.h"
#include "engine/render/render_types.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "framework/visual/placing_confetti.h"
#include "framework/visual/vfx.h"
#include "framework/visual/vfx_controller.h"

using namespace engine;
using Kobu::Visual::PlacingConfetti;
using Kobu::Visual::VFX;
using Kobu::Visual::VFXController;
using Kobu::Visual::VFXtypes;

namespace {

// Checks pooled effects first and the placing of confetti emitters after them. A controller
// answers a request for a kind of effect at a position with an idle effect of its pool or with a
// new copy of the matching template, and an effect is parked once its duration is over. In these
// tests time moves only through engine frames of this many seconds, so durations are reached in
// whole steps. Confetti placement is checked as plain integer arithmetic on screen sizes, then as
// world positions in front of a camera.
constexpr float kFrame = 0.05f;

class VfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Effects are copied, and copies are made through the type registry.
        RegisterCoreTypes();
        RegisterRenderTypes();
        TypeRegistry::Global().Component<VFX>("VFX");
        holder = engine.CreateObject("VFXHolder");
        templates = engine.CreateObject("Templates");
        // Switched off before any template is put under it, so the templates stay inactive in the
        // scene and only their copies play.
        templates->SetActive(false);
        spray = MakeTemplate("Spray", VFXtypes::spray, 1.0f);
        Object* o = engine.CreateObject("Controller");
        // The controller stays inactive until its fields are set, so its creation and start find
        // the holder, templates and gradient in place.
        o->SetActive(false);
        controller = o->AddComponent<VFXController>();
        controller->VFXPullHolder = holder;
        controller->VFXs = {Handle<VFX>(spray)};
        // A single green key gives green at every point of the gradient, so a colour check doesn't
        // depend on the random position.
        controller->DefaultGradient = Gradient({{0, Color(0, 1, 0, 1)}});
        o->SetActive(true);
        engine.Frame(kFrame);  // start
    }
    VFX* MakeTemplate(const char* name, VFXtypes::VFXTypes type, float duration) {
        Object* o = engine.CreateObject(name, &templates->transform());
        auto* v = o->AddComponent<VFX>();
        v->type = type;
        v->duration = duration;
        Object* drops = engine.CreateObject("Drops", &o->transform());
        auto* ps = drops->AddComponent<ParticleSystem>();
        // Neither starting by itself nor looping, the system plays only when its effect is
        // started, and its burst puts particles out at once for the colour checks.
        ps->playOnAwake = false;
        ps->loop = false;
        ps->burstCount = 5;
        v->PS = {Handle<ParticleSystem>(ps)};
        v->paintable = {Handle<ParticleSystem>(ps)};
        return v;
    }
    // Runs 10 frames for 0.5 seconds and 12 for 0.6. The small margin keeps the rounding of the
    // added steps from causing one frame more.
    void Frames(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame) engine.Frame(kFrame);
    }
    static ParticleSystem* Drops(const VFX* v) { return v->PS[0].get(); }

    Engine engine;
    Object* holder = nullptr;
    Object* templates = nullptr;
    VFX* spray = nullptr;
    VFXController* controller = nullptr;
};

TEST_F(VfxTest, OverlappingRequestsUseTwoEffectsAndALaterOneReusesTheFirst) {
    controller->SetVFX({1, 2, 3}, VFXtypes::spray);
    ASSERT_EQ(controller->pool().size(), 1u) << "the first request grows the pool";
    VFX* first = controller->pool()[0].get();
    EXPECT_TRUE(first->inUse);
    EXPECT_TRUE(first->object().activeSelf());
    EXPECT_EQ(first->transform().position(), Vec3(1, 2, 3));
    EXPECT_TRUE(Drops(first)->isPlaying());
    EXPECT_EQ(&first->transform().parent()->object(), holder);

    // Half of the first effect's duration of 1 second, so it is still in use when the next request
    // comes and the pool has to grow.
    Frames(0.5f);
    controller->SetVFX({4, 5, 6}, VFXtypes::spray);
    ASSERT_EQ(controller->pool().size(), 2u) << "the first is still playing";
    EXPECT_NE(controller->pool()[1].get(), first);

    Frames(0.6f);  // past the first one's duration
    EXPECT_FALSE(first->inUse);
    EXPECT_FALSE(first->object().activeSelf());
    EXPECT_EQ(first->transform().position(), Vec3(0, 0, 10)) << "parked";
    // After 1.1 seconds the first effect is parked, while the second has run for only 0.6, so just
    // one is free to be reused.
    controller->SetVFX({7, 8, 9}, VFXtypes::spray);
    EXPECT_EQ(controller->pool().size(), 2u);
    EXPECT_TRUE(first->inUse) << "reused";
    EXPECT_EQ(first->transform().position(), Vec3(7, 8, 9));
}

TEST_F(VfxTest, AKindWithoutATemplateIsReportedAndPlaysNothing) {
    LogCapture log;
    controller->SetVFX({0, 0, 0}, VFXtypes::coinShower);
    // The pool doesn't grow for a kind it has no template for; the message names that kind in
    // words.
    EXPECT_TRUE(controller->pool().empty());
    EXPECT_TRUE(log.Contains("VFX Controller doesn`t hold prefab of type: coinShower"));
}

TEST_F(VfxTest, ColoursReachEveryPaintableSystemOfThePool) {
    controller->SetVFX({0, 0, 0}, VFXtypes::spray);
    // No frame passes between the two requests, so the first effect is still busy and a second one
    // is made.
    controller->SetVFX({0, 0, 0}, VFXtypes::spray);
    ASSERT_EQ(controller->pool().size(), 2u);
    for (const auto& h : controller->pool()) {
        EXPECT_EQ(Drops(h.get())->startColorMode, ParticleColorMode::RandomFromGradient);
        EXPECT_EQ(Drops(h.get())->StartColorAt(0.7f), Color(0, 1, 0, 1)) << "the default gradient";
    }
    controller->SetColor(Color(1, 0, 0, 1));
    for (const auto& h : controller->pool()) {
        const ParticleSystem* ps = Drops(h.get());
        for (float r : {0.0f, 0.5f, 0.99f}) EXPECT_EQ(ps->StartColorAt(r), Color(1, 0, 0, 1));
        // Green is still 1 here: the new colour changes what later particles start with, not those
        // already out.
        for (const Particle& p : ps->particles()) EXPECT_EQ(p.color.g, 1.0f) << "particles already out keep theirs";
    }
    // Longer than the duration, so both effects are parked and the next request reuses the first
    // in the pool, which must have kept the new colour.
    Frames(1.2f);
    controller->SetVFX({0, 0, 0}, VFXtypes::spray);
    VFX* again = controller->pool()[0].get();
    ASSERT_FALSE(Drops(again)->particles().empty());
    for (const Particle& p : Drops(again)->particles()) EXPECT_EQ(p.color, Color(1, 0, 0, 1)) << "new particles start red";
}

TEST(ConfettiPlacementTest, CornersOfTheScreen) {
    struct Case {
        int w, h;
        Vec2 left, right;
    } cases[] = {
        {1080, 1920, {0, 1536}, {1080, 1646}},
        {720, 1280, {0, 1024}, {720, 1098}},  // 1280 / 7 = 182 (truncated)
        {7, 9, {0, 8}, {7, 8}},
    };
    // Both heights are the screen height less a truncated fraction of it, a fifth on the left and
    // a seventh on the right. For 1920 that is 1920 - 384 = 1536 and 1920 - 274 = 1646. The 7 by 9
    // screen shows the order of the steps: 9 - 9 / 5 is 8, while 9 * 4 / 5 would be 7.
    for (const Case& c : cases) {
        EXPECT_EQ(PlacingConfetti::LeftScreenPoint(c.w, c.h), c.left) << c.w << "x" << c.h;
        EXPECT_EQ(PlacingConfetti::RightScreenPoint(c.w, c.h), c.right) << c.w << "x" << c.h;
    }
}

TEST(ConfettiPlacementTest, EmittersGoToTheNearPlaneCornersPushedOutAndBack) {
    Engine engine;
    Object* camObject = engine.CreateObject("Camera");
    auto* cam = camObject->AddComponent<Camera>();
    // With 90 degrees and a near plane at 1, the half height is tan 45° = 1, so the expected
    // values follow directly from the screen fractions.
    cam->fieldOfView = 90;
    cam->nearClipPlane = 1;
    Object* left = engine.CreateObject("Left");
    Object* right = engine.CreateObject("Right");
    Object* o = engine.CreateObject("Confetti");
    // Placing happens on enabling, so the camera, the emitters and the offset have to be set
    // before the object is switched on.
    o->SetActive(false);
    auto* p = o->AddComponent<PlacingConfetti>();
    p->camera = cam;
    p->left = left;
    p->right = right;
    p->offset = 0.5f;
    o->SetActive(true);
    // 720 × 1280 (the default screen): aspect 0.5625, half height 1 at distance 1.
    const float aspect = 720.0f / 1280.0f;
    // The left edge is at -0.5625 and the offset of 0.5 moves the emitter outwards to -1.0625; on
    // the right the signs are turned.
    EXPECT_NEAR(left->transform().position().x, -aspect - 0.5f, 1e-4f);
    // Screen height mapped from 0..1280 to -1..1: 1024 gives 0.6, and 1098 on the right gives
    // about 0.716.
    EXPECT_NEAR(left->transform().position().y, 2.0f * 1024 / 1280 - 1, 1e-4f);
    // The near plane's distance of 1 plus 5 further away from the camera.
    EXPECT_NEAR(left->transform().position().z, 6.0f, 1e-4f);
    EXPECT_NEAR(right->transform().position().x, aspect + 0.5f, 1e-4f);
    EXPECT_NEAR(right->transform().position().y, 2.0f * 1098 / 1280 - 1, 1e-4f);
    EXPECT_NEAR(right->transform().position().z, 6.0f, 1e-4f);

    // Every enabling places them again.
    left->transform().SetPosition({9, 9, 9});
    o->SetActive(false);
    o->SetActive(true);
    EXPECT_NEAR(left->transform().position().z, 6.0f, 1e-4f);
}

}  // namespace
