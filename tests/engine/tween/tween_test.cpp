#include <gtest/gtest.h>

#include <cmath>

#include "tween_test_support.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::Vec3;
using tweentest::LinearFloat;
using tweentest::TweenTest;
namespace tween = engine::tween;

using TweenTiming = TweenTest;

TEST_F(TweenTiming, ReachesTheEndValueInTheFrameWhereElapsedTimeReachesTheDuration) {
    engine::Transform& t = NewTransform();
    Tween tw = tween::MoveLocal(t, Vec3(4, 0, 0), 1.0f).SetEase(Ease::Linear);
    Frames(3, 0.25f);
    EXPECT_FLOAT_EQ(t.localPosition.x, 3.0f);
    EXPECT_TRUE(tw.IsPlaying());
    engine.Frame(0.25f);
    EXPECT_EQ(t.localPosition, Vec3(4, 0, 0));
    EXPECT_FALSE(tw.IsActive());  // auto-killed on completion
}

TEST_F(TweenTiming, FramesThatAddUpToTheDurationFinishTheTweenDespiteRounding) {
    // float(0.01) is below 0.01: a hundred of them fall short of 1 by rounding alone.
    const struct {
        float dt;
        int frames;
    } cases[] = {{1.0f / 60.0f, 60}, {0.01f, 100}, {0.1f, 10}, {0.7f, 3}};
    for (const auto& c : cases) {
        float v = 0;
        int completions = 0;
        LinearFloat(v, 1.0f, c.dt * c.frames).OnComplete([&] { ++completions; });
        Frames(c.frames - 1, c.dt);
        EXPECT_LT(v, 1.0f) << c.dt;
        EXPECT_EQ(completions, 0) << c.dt;
        engine.Frame(c.dt);
        EXPECT_EQ(v, 1.0f) << c.dt;
        EXPECT_EQ(completions, 1) << c.dt;
    }
}

TEST_F(TweenTiming, TheStartValueIsReadAtTheFirstUpdateNotAtCreation) {
    float v = 0;
    LinearFloat(v, 10.0f, 1.0f);
    v = 6.0f;  // set after the tween was made, before its first update
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 8.0f);
}

TEST_F(TweenTiming, WithADelayTheStartValueIsReadWhenTheDelayRunsOut) {
    float v = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).SetDelay(0.5f);
    engine.Frame(0.25f);
    EXPECT_EQ(v, 0.0f);
    v = 2.0f;  // moved during the delay
    engine.Frame(0.25f);  // the delay is over: starts from 2
    EXPECT_EQ(v, 2.0f);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 6.0f);
    engine.Frame(0.5f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTiming, WithoutAnEaseTheDefaultEaseApplies) {
    float v = 0;
    tween::To([&] { return v; }, [&](float x) { v = x; }, 1.0f, 1.0f);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 0.75f);  // OutQuad at half time
}

TEST_F(TweenTiming, UnscaledTweensIgnoreTheTimeScale) {
    float scaled = 0, unscaled = 0;
    LinearFloat(scaled, 1.0f, 1.0f);
    LinearFloat(unscaled, 1.0f, 1.0f).SetUpdate(true);
    engine.time().timeScale = 0.5f;
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    engine.time().timeScale = 0.0f;
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenTiming, ATweenMadeInACallbackDuringTheTweenPhaseStartsAtTheNextOne) {
    float first = 0, second = 0;
    LinearFloat(first, 1.0f, 0.5f).OnComplete([&] { LinearFloat(second, 1.0f, 1.0f); });
    engine.Frame(0.5f);
    EXPECT_EQ(first, 1.0f);
    EXPECT_EQ(second, 0.0f);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(second, 0.5f);
}

// ---- loops ----

struct LoopCase {
    LoopType type;
    int loops;
    float at1_25;  // value 1.25 s in (0 -> 10 over 1 s, linear)
    float atEnd;
};

class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, RunTheLoopKind) {
    const LoopCase c = GetParam();
    float v = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).SetLoops(c.loops, c.type);
    Frames(5, 0.25f);
    EXPECT_NEAR(v, c.at1_25, 1e-4f);
    Frames(3, 0.25f);
    EXPECT_EQ(v, c.atEnd);
    EXPECT_FALSE(tw.IsActive());
}

INSTANTIATE_TEST_SUITE_P(Kinds, TweenLoops,
                         ::testing::Values(LoopCase{LoopType::Restart, 2, 2.5f, 10.0f},
                                           LoopCase{LoopType::Yoyo, 2, 7.5f, 0.0f},
                                           LoopCase{LoopType::Incremental, 2, 12.5f, 20.0f}));

TEST_F(TweenTest, ZeroAndOneLoopRunOnce) {
    for (int loops : {0, 1}) {
        float v = 0;
        Tween tw = LinearFloat(v, 10.0f, 1.0f).SetLoops(loops, LoopType::Yoyo);
        Frames(4, 0.25f);
        EXPECT_EQ(v, 10.0f) << loops;
        EXPECT_FALSE(tw.IsActive()) << loops;
    }
}

TEST_F(TweenTest, EndlessLoopsKeepRunning) {
    float v = 0;
    int completions = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completions; });
    Frames(400, 0.25f);  // 100 s
    EXPECT_TRUE(tw.IsPlaying());
    EXPECT_EQ(tw.CompletedLoops(), 100);
    EXPECT_EQ(completions, 0);
    engine.Frame(0.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);  // loop 100 runs forwards again
    EXPECT_TRUE(std::isinf(tw.Duration()));
}

// ---- control ----

struct ControlCase {
    const char* name;
    void (*act)(Tween&);
    float value;  // after 0.5 s of a 1 s linear 0 -> 10 tween, then the action
    int completes;
    int kills;
};
// Cases print as their names, so test names stay the same from run to run.
void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class TweenControl : public TweenTest, public ::testing::WithParamInterface<ControlCase> {};

TEST_P(TweenControl, CompleteJumpsToTheEndAndKillStopsWhereItIs) {
    const ControlCase c = GetParam();
    float v = 0;
    std::string order;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).OnComplete([&] { order += "C"; }).OnKill([&] { order += "K"; });
    engine.Frame(0.5f);
    c.act(tw);
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_FALSE(tw.IsActive()) << c.name;
    Frames(4, 0.25f);  // nothing moves any more
    EXPECT_EQ(v, c.value) << c.name;
    EXPECT_EQ(std::count(order.begin(), order.end(), 'C'), c.completes) << c.name;
    EXPECT_EQ(std::count(order.begin(), order.end(), 'K'), c.kills) << c.name;
    if (c.completes && c.kills) {
        EXPECT_EQ(order, "CK") << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Actions, TweenControl,
    ::testing::Values(ControlCase{"Complete", [](Tween& t) { t.Complete(); }, 10.0f, 1, 1},
                      ControlCase{"Kill", [](Tween& t) { t.Kill(); }, 5.0f, 0, 1},
                      ControlCase{"KillComplete", [](Tween& t) { t.Kill(true); }, 10.0f, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TweenTest, CompleteOfAnEndlessTweenEndsItsCurrentLoop) {
    float v = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).SetLoops(-1, LoopType::Incremental);
    Frames(6, 0.25f);  // 1.5 s: second loop, 10 -> 20
    tw.Complete();
    EXPECT_EQ(v, 20.0f);
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    float v = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f);
    engine.Frame(0.25f);
    tw.Pause();
    EXPECT_FALSE(tw.IsPlaying());
    Frames(4, 0.25f);
    EXPECT_FLOAT_EQ(v, 2.5f);
    tw.Play();
    engine.Frame(0.25f);
    EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST_F(TweenTest, APausedNewTweenDoesNotStart) {
    float v = 3;
    Tween tw = LinearFloat(v, 10.0f, 1.0f);
    tw.Pause();
    Frames(4, 0.25f);
    v = 0;  // the start value is still unread
    tw.Play();
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 5.0f);
}

TEST_F(TweenTest, ARetainedTweenStaysAfterCompletionAndReplaysOnRestart) {
    float v = 0;
    int completions = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f).SetAutoKill(false).SetDelay(0.5f).OnComplete([&] { ++completions; });
    Frames(6, 0.25f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_EQ(completions, 1);

    tw.Restart();
    EXPECT_EQ(v, 0.0f);  // back to the start value read the first time, at once
    EXPECT_TRUE(tw.IsPlaying());
    Frames(2, 0.25f);  // the delay again
    EXPECT_EQ(v, 0.0f);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 5.0f);
    engine.Frame(0.5f);
    EXPECT_EQ(v, 10.0f);
    EXPECT_EQ(completions, 2);

    tw.Restart(false);  // without the delay
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(v, 5.0f);
    tw.Kill();
    EXPECT_FALSE(tw.IsActive());
}

TEST_F(TweenTest, HandlesOfDeadTweensDoNothing) {
    float a = 0, b = 0;
    Tween old = LinearFloat(a, 1.0f, 0.5f);
    engine.Frame(0.5f);
    ASSERT_FALSE(old.IsActive());
    ASSERT_EQ(tweens.pooledCount(), 1u);
    // The new tween takes the dead one's storage; the old handle must not reach it.
    Tween fresh = LinearFloat(b, 1.0f, 1.0f);
    EXPECT_EQ(tweens.pooledCount(), 0u);
    old.Kill();
    old.Pause();
    old.Complete();
    old.SetLoops(3);
    EXPECT_TRUE(fresh.IsPlaying());
    EXPECT_EQ(b, 0.0f);

    Tween none;
    none.Kill(true);
    none.Restart();
    EXPECT_FALSE(none.IsActive());
    EXPECT_EQ(none.Duration(), 0.0f);
}

TEST_F(TweenTest, WithoutRecyclingKilledTweensKeepNoStorage) {
    engine::tween::Init({.recycle = false});
    float v = 0;
    LinearFloat(v, 1.0f, 0.25f);
    LinearFloat(v, 1.0f, 0.25f).Kill();
    engine.Frame(0.25f);
    EXPECT_EQ(tweens.liveCount(), 0u);
    EXPECT_EQ(tweens.pooledCount(), 0u);
    Tween again = LinearFloat(v, 2.0f, 0.25f);
    EXPECT_TRUE(again.IsActive());
}

TEST_F(TweenTest, TimingCannotChangeOnceStarted) {
    float v = 0;
    Tween tw = LinearFloat(v, 10.0f, 1.0f);
    engine.Frame(0.25f);
    engine::LogCapture log;
    tw.SetLoops(3).SetDelay(2.0f);
    EXPECT_TRUE(log.Contains("tween: the loops can't change once a tween has started"));
    EXPECT_TRUE(log.Contains("tween: the delay can't change once a tween has started"));
    EXPECT_FLOAT_EQ(tw.Duration(), 1.0f);
}

TEST_F(TweenTest, CallbacksMayKillOrRestartTheirOwnTween) {
    float v = 0;
    Tween self;
    int updates = 0;
    self = LinearFloat(v, 10.0f, 1.0f).OnUpdate([&] {
        ++updates;
        self.OnUpdate([&] { ++updates; });  // replacing the running callback is safe
        self.Kill();
    });
    engine.Frame(0.25f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(updates, 1);

    float w = 0;
    int finished = 0;
    Tween finisher;
    finisher = LinearFloat(w, 10.0f, 1.0f).OnUpdate([&] { finisher.Kill(true); }).OnComplete([&] { ++finished; });
    engine.Frame(0.25f);
    EXPECT_EQ(w, 10.0f);  // completed after its update had run, then killed
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(finisher.IsActive());

    int completions = 0;
    Tween retained = LinearFloat(v, 1.0f, 0.5f).SetAutoKill(false);
    retained.OnComplete([&] {
        if (++completions < 3) retained.Restart();
    });
    Frames(8, 0.25f);
    EXPECT_EQ(completions, 3);
    EXPECT_TRUE(retained.IsComplete());
}

TEST_F(TweenTest, OnlyOneTweenSystemRunsAtATime) {
    engine::LogCapture log;
    engine::TweenSystem second;
    EXPECT_TRUE(log.Contains("tween: a tween system is already running; this one does nothing"));
    EXPECT_EQ(engine::TweenSystem::Current(), &tweens);
}

TEST(TweenSystemLifetime, WithoutATweenSystemBuildersReportAndReturnInactiveHandles) {
    engine::Engine engine;
    engine::LogCapture log;
    float v = 0;
    Tween made = LinearFloat(v, 1.0f, 1.0f);
    engine::Sequence s = tween::NewSequence();
    EXPECT_FALSE(made.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_TRUE(log.Contains("tween: no tween system is running; the tween was not made"));
    EXPECT_TRUE(log.Contains("tween: no tween system is running; the sequence was not made"));
    engine.Frame(0.5f);
    EXPECT_EQ(v, 0.0f);
}

TEST(TweenSystemLifetime, HandlesOfAnEarlierSystemDoNotReachTheNextOne) {
    engine::Engine engine;
    float a = 0, b = 0;
    Tween old;
    {
        engine::TweenSystem first;
        old = LinearFloat(a, 1.0f, 1.0f);
        ASSERT_TRUE(old.IsActive());
    }
    engine::TweenSystem second;
    Tween fresh = LinearFloat(b, 1.0f, 1.0f);
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    EXPECT_TRUE(fresh.IsActive());
    engine.Frame(1.0f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
}

// ---- kill by target ----

TEST_F(TweenTest, KillAllStopsTheTweensOfOneTargetOnly) {
    engine::Transform& a = NewTransform("A");
    engine::Transform& b = NewTransform("B");
    tween::MoveLocal(a, Vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear);
    tween::Scale(a, 3.0f, 1.0f);
    tween::MoveLocal(b, Vec3(10, 0, 0), 1.0f);
    float v = 0;
    auto* owner = engine.CreateObject("Owner");
    LinearFloat(v, 1.0f, 1.0f).SetTarget(owner);
    engine.Frame(0.5f);

    EXPECT_EQ(tween::KillAll(a), 2);
    EXPECT_EQ(tween::KillAll(owner, true), 1);  // completed first
    EXPECT_EQ(v, 1.0f);
    EXPECT_EQ(tween::KillAll(a), 0);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(a.localPosition.x, 5.0f);  // stopped where it was
    EXPECT_EQ(b.localPosition.x, 10.0f);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(TweenTest, KillEverythingStopsEveryTopLevelTween) {
    float a = 0, b = 0, c = 0;
    LinearFloat(a, 1.0f, 1.0f);
    LinearFloat(b, 1.0f, 1.0f).SetDelay(3.0f);
    engine::Sequence s = tween::NewSequence();
    s.Append(LinearFloat(c, 1.0f, 1.0f));
    engine.Frame(0.5f);
    EXPECT_EQ(tweens.KillEverything(true), 3);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

// ---- transforms ----

TEST_F(TweenTest, MoveGoesToAWorldPositionUnderAParent) {
    engine::Transform& parent = NewTransform("Parent");
    parent.localPosition = Vec3(5, 0, 0);
    parent.localScale = Vec3(2.0f);
    engine::Transform& child = engine.CreateObject("Child", &parent)->transform();
    tween::Move(child, Vec3(1, 2, 3), 0.5f);
    engine.Frame(0.5f);
    const Vec3 p = child.position();
    EXPECT_NEAR(p.x, 1.0f, 1e-5f);
    EXPECT_NEAR(p.y, 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 3.0f, 1e-5f);
}

TEST_F(TweenTest, AxisTweensLeaveTheOtherAxesToOthers) {
    engine::Transform& t = NewTransform();
    t.localScale = Vec3(1, 2, 3);
    tween::ScaleAxis(t, tween::Axis::Z, 6.0f, 1.0f).SetEase(Ease::Linear);
    tween::ScaleAxis(t, tween::Axis::X, 3.0f, 1.0f).SetEase(Ease::Linear);
    tween::MoveLocalAxis(t, tween::Axis::Y, 4.0f, 1.0f).SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(t.localScale.y, 2.0f);
    EXPECT_FLOAT_EQ(t.localScale.z, 4.5f);
    EXPECT_EQ(t.localPosition, Vec3(0, 2, 0));
}

TEST_F(TweenTest, RelativeEndValuesAddToTheStart) {
    engine::Transform& t = NewTransform();
    t.localPosition = Vec3(2, 0, 0);
    tween::MoveLocal(t, Vec3(1, 1, 0), 0.5f).SetRelative();
    engine.Frame(0.5f);
    EXPECT_EQ(t.localPosition, Vec3(3, 1, 0));
}

// Where the object's forward axis points, as a heading in degrees about y.
float Heading(const engine::Transform& t) {
    const Vec3 f = t.localRotation * Vec3(0, 0, 1);
    float deg = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
    return deg < -0.01f ? deg + 360.0f : deg;
}

struct RotationCase {
    engine::RotateMode mode;
    float targetY;
    float headingAtHalf;
    float headingAtQuarter;
};

class TweenRotation : public TweenTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(TweenRotation, FastTakesTheShortWayLiteralFollowsTheAngles) {
    const RotationCase c = GetParam();
    engine::Transform& t = NewTransform();
    tween::RotateLocal(t, Vec3(0, c.targetY, 0), 1.0f, c.mode).SetEase(Ease::Linear);
    engine.Frame(0.25f);
    EXPECT_NEAR(Heading(t), c.headingAtQuarter, 0.05f);
    engine.Frame(0.25f);
    EXPECT_NEAR(Heading(t), c.headingAtHalf, 0.05f);
    engine.Frame(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(t.localRotation, engine::EulerToQuat(Vec3(0, c.targetY, 0)))), 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Modes, TweenRotation,
                         ::testing::Values(RotationCase{engine::RotateMode::Literal, 360.0f, 180.0f, 90.0f},
                                           RotationCase{engine::RotateMode::Fast, 360.0f, 0.0f, 0.0f},
                                           RotationCase{engine::RotateMode::Literal, 270.0f, 135.0f, 67.5f},
                                           RotationCase{engine::RotateMode::Fast, 270.0f, 315.0f, 337.5f}));

TEST_F(TweenTest, IncrementalLiteralRotationKeepsTurning) {
    engine::Transform& t = NewTransform();
    tween::RotateLocal(t, Vec3(0, 90, 0), 1.0f, engine::RotateMode::Literal)
        .SetEase(Ease::Linear)
        .SetLoops(4, LoopType::Incremental);
    const float expected[] = {90.0f, 180.0f, 270.0f, 0.0f};
    for (float e : expected) {
        engine.Frame(1.0f);
        EXPECT_NEAR(Heading(t), e, 0.05f);
    }
}

TEST_F(TweenTest, WorldRotationUnderARotatedParent) {
    engine::Transform& parent = NewTransform("Parent");
    parent.localRotation = engine::EulerToQuat(Vec3(0, 90, 0));
    engine::Transform& child = engine.CreateObject("Child", &parent)->transform();
    tween::Rotate(child, Vec3(0, 45, 0), 0.5f);
    engine.Frame(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(child.rotation(), engine::EulerToQuat(Vec3(0, 45, 0)))), 1.0f, 1e-5f);
}

TEST_F(TweenTest, ValueTweensOfEveryType) {
    float f = 0;
    engine::Vec2 v2(0);
    Vec3 v3(0);
    engine::Color c = engine::Color::Black();
    tween::To([&] { return f; }, [&](float x) { f = x; }, 2.0f, 1.0f).SetEase(Ease::Linear);
    tween::To([&] { return v2; }, [&](engine::Vec2 x) { v2 = x; }, engine::Vec2(2, 4), 1.0f).SetEase(Ease::Linear);
    tween::To([&] { return v3; }, [&](Vec3 x) { v3 = x; }, Vec3(2, 4, 6), 1.0f).SetEase(Ease::Linear);
    tween::To([&] { return c; }, [&](engine::Color x) { c = x; }, engine::Color(1, 1, 1, 0), 1.0f)
        .SetEase(Ease::Linear);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(f, 1.0f);
    EXPECT_EQ(v2, engine::Vec2(1, 2));
    EXPECT_EQ(v3, Vec3(1, 2, 3));
    EXPECT_EQ(c, engine::Color(0.5f, 0.5f, 0.5f, 0.5f));
    engine.Frame(0.5f);
    EXPECT_EQ(c, engine::Color(1, 1, 1, 0));
}

TEST_F(TweenTest, BadInputIsReportedNotObeyed) {
    engine::LogCapture log;
    float v = 0;
    Tween noSetter = tween::To([&] { return v; }, std::function<void(float)>(), 1.0f, 1.0f);
    EXPECT_FALSE(noSetter.IsActive());
    EXPECT_TRUE(log.Contains("tween: a tween needs both a getter and a setter; the tween was not made"));

    Tween negative = LinearFloat(v, 1.0f, -2.0f).SetDelay(-1.0f).SetEase(static_cast<Ease>(99));
    EXPECT_TRUE(log.Contains("tween: a tween's duration must be a number of seconds, 0 or more; using 0"));
    EXPECT_TRUE(log.Contains("tween: a delay must be 0 or more seconds; using 0"));
    EXPECT_TRUE(log.Contains("tween: unknown ease 99; using the default ease"));
    engine.Frame(0.1f);
    EXPECT_EQ(v, 1.0f);  // a zero-length tween ends at its first update
    EXPECT_FALSE(negative.IsActive());
}

TEST_F(TweenTest, LogBehaviourFiltersTheLibrarysLines) {
    float v = 0;
    engine::LogCapture log;
    engine::tween::Init({.log = engine::LogBehaviour::ErrorsOnly});
    LinearFloat(v, 1.0f, 1.0f).SetDelay(-1.0f);
    EXPECT_TRUE(log.Lines().empty());
    engine::tween::Init({.log = engine::LogBehaviour::Verbose});
    EXPECT_TRUE(log.Contains("tween: settings: recycle on, safe mode on, log verbose"));
}

}  // namespace
