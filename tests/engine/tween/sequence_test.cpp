#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "tween_test_support.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::Vec3;
using tweentest::LinearFloat;
using tweentest::TweenTest;
namespace tween = engine::tween;

float Progress(double t, double start, double duration) {
    return static_cast<float>(std::clamp((t - start) / duration, 0.0, 1.0));
}

TEST_F(TweenTest, SequenceElementsRunAtTheirPositions) {
    struct Placed {
        double start, duration;
    };
    // Append 1 s; Join 0.5 s; interval 0.25 s; Append 1 s; Insert at 0.2 a 2 s tween; Join 0.5 s
    // (with the inserted one).
    const std::array<Placed, 5> expected = {{{0, 1}, {0, 0.5}, {1.25, 1}, {0.2, 2}, {0.2, 0.5}}};
    std::array<float, 5> v{};
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(v[0], 1, 1))
        .Join(LinearFloat(v[1], 1, 0.5f))
        .AppendInterval(0.25f)
        .Append(LinearFloat(v[2], 1, 1))
        .Insert(0.2f, LinearFloat(v[3], 1, 2))
        .Join(LinearFloat(v[4], 1, 0.5f));
    EXPECT_FLOAT_EQ(s.Duration(), 2.25f);
    for (int frame = 1; frame <= 48; ++frame) {
        engine.Frame(0.05f);
        const double t = frame * 0.05;
        for (size_t i = 0; i < v.size(); ++i)
            ASSERT_NEAR(v[i], Progress(t, expected[i].start, expected[i].duration), 1e-4f)
                << "element " << i << " at " << t;
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, NestedSequencesArePlacedWithTheSettingsTheyHaveAtTheStart) {
    float w = 0, x = 0, y = 0, z = 0;
    Sequence inner = tween::NewSequence();
    inner.Append(LinearFloat(x, 1, 1)).Append(LinearFloat(y, 1, 1));
    Sequence outer = tween::NewSequence();
    outer.Append(LinearFloat(w, 1, 0.5f)).Append(inner).Join(LinearFloat(z, 1, 0.5f));
    inner.SetDelay(0.25f);  // after nesting, before the start: still counts
    EXPECT_FLOAT_EQ(outer.Duration(), 2.75f);

    Frames(3, 0.25f);  // 0.75: the inner delay has just run out
    EXPECT_EQ(w, 1.0f);
    EXPECT_FLOAT_EQ(z, 0.5f);  // joined with the inner sequence: from 0.5 on
    EXPECT_EQ(x, 0.0f);
    Frames(4, 0.25f);  // 1.75
    EXPECT_EQ(z, 1.0f);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
    engine.Frame(0.5f);  // 2.25
    EXPECT_FLOAT_EQ(y, 0.5f);
    engine.Frame(0.5f);
    EXPECT_EQ(y, 1.0f);
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

// The boards' line flash: fade and lengthen, then fade back and shorten, no ease set.
TEST_F(TweenTest, AnElementThatStartsAsAnotherEndsStartsFromItsEndValue) {
    engine::Transform& line = NewTransform("Line");
    const float z0 = 2.0f, mult = 1.15f, d = 0.15f;
    line.localScale = Vec3(1, 1, z0);
    engine::Color colour(0.2f, 0.4f, 0.6f, 1.0f);
    const engine::Color lineColour = colour, boardColour(1, 0, 0, 1);
    auto fade = [&](engine::Color to) {
        return tween::To([&] { return colour; }, [&](engine::Color c) { colour = c; }, to, d);
    };
    int completions = 0;
    Sequence s = tween::NewSequence();
    s.Append(fade(boardColour))
        .Join(tween::ScaleAxis(line, tween::Axis::Z, z0 * mult, d))
        .Append(fade(lineColour))
        .Join(tween::ScaleAxis(line, tween::Axis::Z, z0, d))
        .OnComplete([&] { ++completions; });

    engine.Frame(0.075f);
    EXPECT_NEAR(line.localScale.z, z0 + (z0 * mult - z0) * 0.75f, 1e-5f);
    engine.Frame(0.075f);
    EXPECT_FLOAT_EQ(line.localScale.z, z0 * mult);
    EXPECT_EQ(colour, boardColour);
    engine.Frame(0.075f);
    EXPECT_NEAR(line.localScale.z, z0 * mult + (z0 - z0 * mult) * 0.75f, 1e-5f);
    EXPECT_NEAR(colour.g, boardColour.g + (lineColour.g - boardColour.g) * 0.75f, 1e-5f);
    EXPECT_EQ(completions, 0);
    engine.Frame(0.075f);
    EXPECT_EQ(line.localScale, Vec3(1, 1, z0));
    EXPECT_EQ(colour, lineColour);
    EXPECT_EQ(completions, 1);
}

struct LoopCase {
    LoopType type;
    float at1_25;
    float atEnd;
};

class SequenceLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(SequenceLoops, RunTheLoopKind) {
    const LoopCase c = GetParam();
    float v = 0;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(v, 10, 1)).SetLoops(2, c.type);
    Frames(5, 0.25f);
    EXPECT_NEAR(v, c.at1_25, 1e-4f);
    Frames(3, 0.25f);
    EXPECT_EQ(v, c.atEnd);
    EXPECT_FALSE(s.IsActive());
}

// A timeline has no single value to add to: incremental loops run as restarts.
INSTANTIATE_TEST_SUITE_P(Kinds, SequenceLoops,
                         ::testing::Values(LoopCase{LoopType::Restart, 2.5f, 10.0f},
                                           LoopCase{LoopType::Yoyo, 7.5f, 0.0f},
                                           LoopCase{LoopType::Incremental, 2.5f, 10.0f}));

TEST_F(TweenTest, AYoyoSequenceUndoesItsElementsInReverseOrder) {
    float v = 0;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(v, 10, 1)).Append(LinearFloat(v, 20, 1)).SetLoops(2, LoopType::Yoyo);
    // Every 0.7 s, so frames cross the boundary between the two elements inside a frame.
    const float expected[] = {7, 14, 19, 12, 5, 0};
    for (float e : expected) {
        engine.Frame(0.7f);
        EXPECT_NEAR(v, e, 1e-4f);
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceCallbacksFireWhenTheTimelinePassesThem) {
    float v = 0;
    int atStart = 0, atOne = 0;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(v, 1, 1))
        .AppendCallback([&] { ++atOne; })
        .AppendInterval(0.5f)
        .InsertCallback(0.0f, [&] { ++atStart; })
        .SetLoops(2);
    EXPECT_FLOAT_EQ(s.Duration(false), 1.5f);
    EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
    engine.Frame(0.25f);
    EXPECT_EQ(atStart, 1);
    EXPECT_EQ(atOne, 0);
    Frames(3, 0.25f);
    EXPECT_EQ(atOne, 1);
    Frames(4, 0.25f);  // 2.0: into the second loop
    EXPECT_EQ(atStart, 2);
    EXPECT_EQ(atOne, 1);
    Frames(4, 0.25f);
    EXPECT_EQ(atOne, 2);
    EXPECT_EQ(atStart, 2);
}

TEST_F(TweenTest, CompletingASequenceRunsEveryElementToItsEnd) {
    float a = 0, b = 0;
    int calls = 0, completions = 0, elementCompletions = 0;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(a, 1, 1).OnComplete([&] { ++elementCompletions; }))
        .AppendCallback([&] { ++calls; })
        .Append(LinearFloat(b, 2, 1))
        .OnComplete([&] { ++completions; });
    engine.Frame(0.5f);
    s.Complete();
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 2.0f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(elementCompletions, 1);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillingASequenceKillsItsElements) {
    float a = 0;
    std::string killed;
    Tween element = LinearFloat(a, 1, 1).OnKill([&] { killed += "e"; });
    Sequence s = tween::NewSequence();
    s.Append(element).OnKill([&] { killed += "s"; });
    engine.Frame(0.5f);
    s.Kill();
    EXPECT_FALSE(element.IsActive());
    EXPECT_EQ(killed, "es");
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_EQ(tweens.liveCount(), 0u);
}

TEST_F(TweenTest, ARetainedSequenceReplaysFromItsStartValues) {
    engine::Transform& t = NewTransform();
    Sequence s = tween::NewSequence();
    s.Append(tween::MoveLocal(t, Vec3(1, 0, 0), 0.5f)).Append(tween::MoveLocal(t, Vec3(1, 1, 0), 0.5f));
    s.SetAutoKill(false);
    Frames(2, 0.5f);
    EXPECT_EQ(t.localPosition, Vec3(1, 1, 0));
    EXPECT_TRUE(s.IsComplete());
    s.Restart();
    EXPECT_EQ(t.localPosition, Vec3(0, 0, 0));
    engine.Frame(0.5f);
    EXPECT_EQ(t.localPosition, Vec3(1, 0, 0));
    engine.Frame(0.5f);
    EXPECT_EQ(t.localPosition, Vec3(1, 1, 0));
}

TEST_F(TweenTest, APausedSequenceWaitsAndADelayedOneWaitsItsDelay) {
    float a = 0, b = 0;
    Sequence paused = tween::NewSequence();
    paused.Append(LinearFloat(a, 1, 1));
    paused.Pause();
    Sequence delayed = tween::NewSequence();
    delayed.Append(LinearFloat(b, 1, 1)).SetDelay(0.5f);
    engine.Frame(0.5f);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
    paused.Play();
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
}

TEST_F(TweenTest, WhatASequenceRefusesRunsOnItsOwn) {
    float a = 0, b = 0, c = 0;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(a, 1, 1));
    Tween started = LinearFloat(b, 1, 1);
    engine.Frame(0.25f);

    engine::LogCapture log;
    Tween late = LinearFloat(c, 1, 1);
    s.Append(late);
    EXPECT_TRUE(log.Contains("tween: a sequence that has started takes nothing more; the tween runs on its own"));
    Sequence other = tween::NewSequence();
    other.Append(started);
    EXPECT_TRUE(log.Contains("tween: a tween that has started can't join a sequence; it runs on its own"));
    other.Append(other);
    EXPECT_TRUE(log.Contains("tween: a sequence can't contain itself; nothing was added"));
    Sequence third = tween::NewSequence();
    Tween fresh = LinearFloat(c, 1, 1);
    other.Append(fresh);
    third.Append(fresh);
    EXPECT_TRUE(log.Contains("tween: the tween is in a sequence already; nothing was added"));
    third.Append(other);
    other.Append(third);
    EXPECT_TRUE(log.Count("tween: a sequence can't contain itself; nothing was added") == 2);

    engine.Frame(0.75f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(late.ElapsedPercentage(), 0.75f);
}

TEST_F(TweenTest, ATweenInsideASequenceIsControlledThroughTheSequence) {
    float a = 0;
    Tween element = LinearFloat(a, 1, 1);
    Sequence s = tween::NewSequence();
    s.Append(element);
    engine::LogCapture log;
    element.Kill();
    element.Pause();
    EXPECT_TRUE(log.Contains("tween: Kill of a tween inside a sequence is ignored; control the sequence"));
    EXPECT_TRUE(element.IsActive());
    s.Pause();
    EXPECT_FALSE(element.IsPlaying());
    s.Play();
    engine.Frame(1.0f);
    EXPECT_EQ(a, 1.0f);
}

TEST_F(TweenTest, AnEndlessTweenInsideASequenceRunsOneLoop) {
    float a = 0;
    engine::LogCapture log;
    Sequence s = tween::NewSequence();
    s.Append(LinearFloat(a, 1, 1).SetLoops(-1, LoopType::Yoyo));
    EXPECT_TRUE(log.Contains("tween: an endless tween inside a sequence runs one loop"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
    engine.Frame(1.0f);
    EXPECT_EQ(a, 1.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, KillAllLetsASequenceGoOnWithoutTheKilledTarget) {
    engine::Transform& a = NewTransform("A");
    engine::Transform& b = NewTransform("B");
    Sequence s = tween::NewSequence();
    s.Append(tween::MoveLocal(a, Vec3(1, 0, 0), 1).SetEase(Ease::Linear))
        .Join(tween::MoveLocal(b, Vec3(1, 0, 0), 1).SetEase(Ease::Linear));
    engine.Frame(0.5f);
    EXPECT_EQ(tween::KillAll(a), 1);
    engine.Frame(0.5f);
    EXPECT_FLOAT_EQ(a.localPosition.x, 0.5f);
    EXPECT_EQ(b.localPosition.x, 1.0f);

    auto* owner = engine.CreateObject("Owner");
    Sequence targeted = tween::NewSequence();
    targeted.Append(tween::MoveLocal(b, Vec3(2, 0, 0), 1)).SetTarget(owner);
    engine.Frame(0.5f);
    EXPECT_EQ(tween::KillAll(owner), 1);
    EXPECT_FALSE(targeted.IsActive());
}

}  // namespace
