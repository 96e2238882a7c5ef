#include <gtest/gtest.h>

#include "tween_test_support.h"

namespace {

using engine::Ease;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;
using tweentest::LinearFloat;
using tweentest::TweenTest;
namespace tween = engine::tween;

// Owns a value that tweens write through their setters; it dies with its object.
class Gauge : public engine::Component {
public:
    float level = 0;
};

class SafeMode : public TweenTest {
protected:
    // An object with tweens of every kind on it, destroyed half-way through them. The callbacks
    // point into the object: calling any of them after its destruction would touch freed memory.
    void DestroyMidway() {
        engine::Object* o = engine.CreateObject("Doomed");
        engine::Transform& t = o->transform();
        Gauge* g = o->AddComponent<Gauge>();
        auto touch = [g] { g->level += 1; };
        tween::MoveLocal(t, Vec3(1, 0, 0), 1.0f).OnUpdate(touch).OnComplete(touch).OnKill(touch);
        tween::RotateLocal(t, Vec3(0, 90, 0), 1.0f, engine::RotateMode::Literal).SetLoops(-1).OnKill(touch);
        tween::PunchScale(t, Vec3(0.5f), 1.0f);
        tween::To([g] { return g->level; }, [g](float v) { g->level = v; }, 5.0f, 1.0f).SetTarget(g).OnKill(touch);
        tween::MoveLocal(t, Vec3(2, 0, 0), 1.0f).SetDelay(5.0f);  // still waiting
        engine::Transform& other = NewTransform("Survivor");
        Sequence s = tween::NewSequence();
        s.Append(tween::MoveLocal(t, Vec3(0, 1, 0), 1.0f).OnComplete(touch))
            .Join(tween::MoveLocal(other, Vec3(0, 1, 0), 1.0f).SetEase(Ease::Linear));
        survivor = &other;
        sequence = s;

        Frames(2, 0.25f);
        engine::Destroy(o);
        Frames(8, 0.25f);
    }
    engine::Transform* survivor = nullptr;
    Sequence sequence;
};

TEST_F(SafeMode, ATweenWhoseTargetIsDestroyedStopsSilently) {
    engine::LogCapture log;
    DestroyMidway();
    EXPECT_TRUE(log.Lines().empty());
    // The sequence lost one element and played the other to its end.
    EXPECT_EQ(survivor->localPosition.y, 1.0f);
    EXPECT_FALSE(sequence.IsActive());
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(SafeMode, VerboseLoggingNamesTheStop) {
    engine::tween::Init({.log = engine::LogBehaviour::Verbose});
    engine::LogCapture log;
    DestroyMidway();
    EXPECT_EQ(log.Count("tween: the target of a tween was destroyed; the tween stopped"), 6);
}

TEST_F(SafeMode, WithoutSafeModeTheStopIsAnError) {
    engine::tween::Init({.safeMode = false});
    engine::LogCapture log;
    DestroyMidway();
    EXPECT_EQ(log.Count("tween: the target of a tween was destroyed while it ran; the tween stopped "
                        "(kill the tweens of an object before destroying it)"),
              6);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(SafeMode, HandlesAndControlOfAStoppedTweenAreHarmless) {
    engine::Object* o = engine.CreateObject("Doomed");
    Tween tw = tween::MoveLocal(o->transform(), Vec3(1, 0, 0), 1.0f).SetAutoKill(false);
    engine.Frame(0.25f);
    engine::Destroy(o);
    engine.Frame(0.25f);  // destruction takes effect at the end of this frame
    // Before the next tween phase notices, control calls must not write to the dead transform.
    tw.Complete();
    tw.Restart();
    tw.Kill(true);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(tween::KillAll(nullptr), 0);
}

TEST_F(SafeMode, ARetainedTweenOfADestroyedObjectIsRemoved) {
    engine::Object* o = engine.CreateObject("Doomed");
    Tween tw = tween::Scale(o->transform(), 2.0f, 0.25f).SetAutoKill(false);
    engine.Frame(0.25f);
    ASSERT_TRUE(tw.IsComplete());
    engine::Destroy(o);
    Frames(2, 0.25f);
    EXPECT_FALSE(tw.IsActive());
    EXPECT_EQ(tweens.liveCount(), 0u);
}

}  // namespace
