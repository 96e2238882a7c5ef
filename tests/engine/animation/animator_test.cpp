#include "engine/animation/animator.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"

using namespace engine;

namespace {

constexpr float kDt = 0.1f;

AnimationTrack Track(std::string path, AnimatedProperty p, std::vector<AnimationKey> keys) {
    return AnimationTrack{std::move(path), p, std::move(keys)};
}

AnimatorCondition When(const char* parameter, AnimatorConditionKind kind) { return {parameter, kind}; }

AnimatorTransition Go(const char* from, const char* to, std::vector<AnimatorCondition> conditions,
                      std::optional<float> exitTime = {}, float duration = 0) {
    return AnimatorTransition{from, to, std::move(conditions), exitTime, duration};
}

// A knife: idles, chops on "Move" (from any state), fails on "Fail" (only from idle), and
// holds a cut pose while "CutGood" is true.
class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        idle.path = "models/knife/idle.json";
        chop.path = "models/knife/chop.json";
        idle.length = 1;
        idle.loop = true;
        idle.tracks = {Track("Blade", AnimatedProperty::LocalPosition, {{0, Vec3(0)}})};
        chop.length = 0.5f;
        chop.tracks = {
            Track("Blade", AnimatedProperty::LocalPosition, {{0, Vec3(0)}, {0.25f, Vec3(0, -1, 0)}, {0.5f, Vec3(0)}}),
            Track("Blade", AnimatedProperty::LocalEulerAngles, {{0, Vec3(0)}, {0.5f, Vec3(50, 0, 0)}}),
        };
        cut.length = 1;
        cut.tracks = {Track("Blade", AnimatedProperty::LocalScale, {{0, Vec3(1)}, {1, Vec3(2)}}),
                      Track("Blade/Shine", AnimatedProperty::Active, {{0, Vec3(0)}, {0.25f, Vec3(1, 0, 0)}})};

        using K = AnimatorParameterKind;
        using C = AnimatorConditionKind;
        controller.path = "models/knife/knife_controller.json";
        controller.parameters = {{"Move", K::Trigger}, {"Fail", K::Trigger}, {"CutGood", K::Bool}};
        controller.states = {{"Idle", &idle}, {"Chop", &chop}, {"Fail", nullptr}, {"Cut", &cut}};
        controller.defaultState = "Idle";
        controller.transitions = {
            Go("Any", "Chop", {When("Move", C::Trigger)}),
            Go("Chop", "Idle", {}, 1.0f),
            Go("Idle", "Fail", {When("Fail", C::Trigger)}),
            Go("Fail", "Idle", {}, 1.0f),
            Go("Any", "Cut", {When("CutGood", C::True)}),
            Go("Cut", "Idle", {When("CutGood", C::False)}),
        };

        Object* knife = engine.CreateObject("Knife");
        blade = engine.CreateObject("Blade", &knife->transform());
        shine = engine.CreateObject("Shine", &blade->transform());
        animator = knife->AddComponent<Animator>();
        animator->controller = &controller;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(kDt);
    }

    Engine engine;
    AnimationClip idle, chop, cut;
    AnimatorController controller;
    Object* blade = nullptr;
    Object* shine = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultState) {
    EXPECT_EQ(animator->currentStateName(), "Idle");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_NEAR(animator->stateTime(), kDt, 1e-6f);
}

TEST_F(AnimatorTest, ATriggerFiresItsTransitionOnceAndIsConsumed) {
    animator->SetTrigger("Move");
    EXPECT_TRUE(animator->IsTriggerSet("Move"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Chop"));
    EXPECT_FALSE(animator->IsTriggerSet("Move"));
    // The chop plays through (0.5 s), then its exit time takes it back to idle, for good.
    Frames(4);
    EXPECT_TRUE(animator->IsInState("Chop"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
    Frames(10);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, ATriggerNoTransitionUsesStaysSetUntilOneDoes) {
    animator->SetTrigger("Move");
    Frames(1);
    animator->SetTrigger("Fail");  // only idle goes to Fail
    Frames(3);
    EXPECT_TRUE(animator->IsInState("Chop"));
    EXPECT_TRUE(animator->IsTriggerSet("Fail"));
    Frames(2);  // back in idle
    EXPECT_TRUE(animator->IsInState("Idle"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Fail"));
    EXPECT_FALSE(animator->IsTriggerSet("Fail"));
    // A state without a clip counts as played through: its exit-time transition follows.
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, ResetTriggerWithdrawsIt) {
    animator->SetTrigger("Move");
    animator->ResetTrigger("Move");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, ABoolTransitionsBothWaysAndHoldsItsStateMeanwhile) {
    animator->SetBool("CutGood", true);
    EXPECT_TRUE(animator->GetBool("CutGood"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Cut"));
    // "Any → Cut" holds true every frame, but the state is not restarted by it.
    Frames(4);
    EXPECT_TRUE(animator->IsInState("Cut"));
    EXPECT_NEAR(animator->stateTime(), 5 * kDt, 1e-5f);
    animator->SetBool("CutGood", false);
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
    EXPECT_FALSE(animator->GetBool("CutGood"));
}

TEST_F(AnimatorTest, ATriggerFromAnyStateRestartsTheStateItIsIn) {
    animator->SetTrigger("Move");
    Frames(3);
    EXPECT_NEAR(animator->stateTime(), 3 * kDt, 1e-5f);
    animator->SetTrigger("Move");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Chop"));
    EXPECT_NEAR(animator->stateTime(), kDt, 1e-5f);
}

TEST_F(AnimatorTest, TheClipIsSampledOntoTheTargetsAtTheStateTime) {
    blade->transform().localPosition = Vec3(5, 5, 5);
    animator->SetTrigger("Move");
    Frames(2);  // 0.2 s into the chop: 0.8 of the way to the first key's (0, −1, 0)
    const Vec3 p = blade->transform().localPosition;
    EXPECT_NEAR(p.x, 0, 1e-5f);
    EXPECT_NEAR(p.y, -0.8f, 1e-5f);
    EXPECT_NEAR(p.z, 0, 1e-5f);
    EXPECT_NEAR(blade->transform().localEulerAngles().x, 20, 1e-3f);
    Frames(3);  // the end of the clip: back at the last key
    EXPECT_NEAR(blade->transform().localPosition.y, 0, 1e-4f);
    EXPECT_NEAR(blade->transform().localEulerAngles().x, 50, 1e-3f);
}

TEST_F(AnimatorTest, AnActiveTrackSwitchesItsObjectWithoutBlending) {
    shine->SetActive(false);
    animator->SetBool("CutGood", true);
    Frames(2);  // 0.2 s: before the key at 0.25
    EXPECT_FALSE(shine->activeSelf());
    EXPECT_NEAR(blade->transform().localScale.x, 1.2f, 1e-5f);
    Frames(1);
    EXPECT_TRUE(shine->activeSelf());
}

TEST_F(AnimatorTest, TheStateSpeedScalesItsTime) {
    controller.states[1].speed = 2;
    animator->SetTrigger("Move");
    Frames(1);
    EXPECT_NEAR(animator->stateTime(), 2 * kDt, 1e-6f);
    EXPECT_NEAR(animator->normalizedTime(), 0.4f, 1e-5f);
}

TEST_F(AnimatorTest, ACrossFadeBlendsFromThePoseItFound) {
    AnimationClip up;
    up.length = 1;
    up.tracks = {Track("Blade", AnimatedProperty::LocalPosition, {{0, Vec3(0, 2, 0)}}),
                 Track("Blade", AnimatedProperty::LocalEulerAngles, {{0, Vec3(0, 10, 0)}})};
    controller.states.push_back({"Up", &up});
    controller.parameters.push_back({"Go", AnimatorParameterKind::Trigger});
    controller.transitions.push_back(Go("Any", "Up", {When("Go", AnimatorConditionKind::Trigger)}, {}, 0.4f));

    Frames(1);  // idle puts the blade at the origin
    blade->transform().SetLocalEulerAngles(Vec3(0, 350, 0));
    animator->SetTrigger("Go");
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Up"));
    EXPECT_TRUE(animator->IsInTransition());
    EXPECT_NEAR(blade->transform().localPosition.y, 0.5f, 1e-5f);
    // 350° to 10° blends the short way, through 0°, not back through 180°.
    EXPECT_NEAR(blade->transform().localEulerAngles().y, 355.0f, 1e-3f);
    Frames(4);
    EXPECT_FALSE(animator->IsInTransition());
    EXPECT_NEAR(blade->transform().localPosition.y, 2.0f, 1e-5f);
}

TEST_F(AnimatorTest, UnknownParametersAreWarnedAboutOncePerName) {
    LogCapture log;
    animator->SetTrigger("Jump");
    animator->SetTrigger("Jump");
    animator->SetBool("Jump", true);
    animator->SetBool("Move", true);
    EXPECT_FALSE(animator->GetBool("Jump"));
    EXPECT_EQ(log.Count("Animator on /Knife: parameter \"Jump\" does not exist"), 1);
    EXPECT_EQ(log.Count("Animator on /Knife: parameter \"Move\" is a trigger, not a bool"), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_FALSE(animator->IsTriggerSet("Move"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Idle"));
}

TEST_F(AnimatorTest, AnAnimatorWithoutAControllerOnlyWarnsOnce) {
    Animator* bare = engine.CreateObject("Shadow")->AddComponent<Animator>();
    LogCapture log;
    bare->SetTrigger("Move");
    bare->SetTrigger("MoveUnsuccessful");
    bare->SetBool("CutGood", true);
    Frames(2);
    EXPECT_EQ(bare->currentStateName(), "");
    EXPECT_FALSE(bare->GetBool("CutGood"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count("Animator on /Shadow: no controller, so parameter \"Move\" can't be used"), 1);
}

TEST_F(AnimatorTest, ATrackWhoseObjectIsMissingIsSkippedWithOneWarning) {
    blade->name = "Handle";
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator->SetTrigger("Move");
        Frames(1);
    }
    EXPECT_TRUE(animator->IsInState("Chop"));
    // Two tracks of the chop name "Blade": one line for both, however often the state is entered.
    EXPECT_EQ(log.Count("Animator on /Knife: clip models/knife/chop.json animates \"Blade\", which is not below it"), 1);
    EXPECT_EQ(log.Count("Animator on /Knife: clip models/knife/idle.json animates \"Blade\", which is not below it"), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(AnimatorTest, BoolsStartAtTheirDefaults) {
    controller.parameters[2].defaultValue = true;
    EXPECT_TRUE(animator->GetBool("CutGood"));
    Frames(1);
    EXPECT_TRUE(animator->IsInState("Cut"));
}

}  // namespace
