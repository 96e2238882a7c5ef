#include <gtest/gtest.h>

#include <cmath>

#include "tween_test_support.h"

namespace {

using engine::Ease;
using engine::Tween;
using engine::Vec3;
using tweentest::TweenTest;
namespace tween = engine::tween;

struct PunchCase {
    const char* name;
    int vibrato;
    float elasticity;
    Ease ease;
};
// Cases print as their names, so test names stay the same from run to run.
void PrintTo(const PunchCase& c, std::ostream* os) { *os << c.name; }

// A transform put in an odd pose, and a value, for punches to start from.
struct PunchStart {
    explicit PunchStart(engine::Transform& t) {
        t.localScale = scale;
        t.localPosition = position;
        t.localRotation = rotation;
    }
    Vec3 scale{0.7f, 1.3f, 2.1f}, position{0.3f, -1.7f, 4.9f};
    engine::Quat rotation = engine::EulerToQuat(Vec3(10, 20, 30));
    Vec3 value{1.1f, 2.2f, 3.3f};
};

class Punch : public TweenTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(Punch, SwingsAndEndsExactlyWhereItStarted) {
    const PunchCase c = GetParam();
    engine::Transform& t = NewTransform();
    const PunchStart start(t);
    const Vec3 &startScale = start.scale, &startPos = start.position;
    const engine::Quat& startRot = start.rotation;
    Vec3 value = start.value;
    const Vec3 startValue = value;
    tween::PunchScale(t, Vec3(-0.15f), 0.37f, c.vibrato, c.elasticity).SetEase(c.ease);
    tween::PunchPosition(t, Vec3(0, 1, 0), 0.37f, c.vibrato, c.elasticity).SetEase(c.ease);
    tween::PunchRotation(t, Vec3(0, 0, 30), 0.37f, c.vibrato, c.elasticity).SetEase(c.ease);
    tween::Punch([&] { return value; }, [&](Vec3 v) { value = v; }, Vec3(5, 0, 0), 0.37f, c.vibrato, c.elasticity)
        .SetEase(c.ease);
    float furthest = 0;
    for (int i = 0; i < 35; ++i) {
        engine.Frame(1.0f / 97.0f);  // frame times that never land on the wave's zeros
        furthest = std::max(furthest, std::abs(t.localPosition.y - startPos.y));
    }
    EXPECT_GT(furthest, 0.2f) << c.name;
    engine.Frame(1.0f / 97.0f);  // reaches 0.37 s
    EXPECT_EQ(t.localScale, startScale) << c.name;
    EXPECT_EQ(t.localPosition, startPos) << c.name;
    EXPECT_EQ(t.localRotation, startRot) << c.name;
    EXPECT_EQ(value, startValue) << c.name;
    EXPECT_EQ(tweens.liveCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Settings, Punch,
                         ::testing::Values(PunchCase{"Default", 10, 1.0f, Ease::Unset},
                                           PunchCase{"OneSwingLinear", 1, 0.0f, Ease::Linear},
                                           PunchCase{"Half", 4, 0.5f, Ease::OutCubic},
                                           PunchCase{"Overshooting", 7, 1.0f, Ease::OutBack}),
                         [](const auto& info) { return std::string(info.param.name); });

// Samples a linear punch of +1 along x finely: the offsets it passes through.
std::vector<float> Sample(engine::Engine& engine, int vibrato, float elasticity) {
    float v = 0;
    Tween punch = tween::Punch([&] { return Vec3(v, 0, 0); }, [&](Vec3 x) { v = x.x; }, Vec3(1, 0, 0), 1.0f, vibrato, elasticity)
        .SetEase(Ease::Linear);
    std::vector<float> out;
    for (int i = 0; i < 999; ++i) {
        engine.Frame(1.0f / 1000.0f);
        out.push_back(v);
    }
    punch.Kill();  // it writes to `v`, which ends here
    return out;
}

TEST_F(TweenTest, PunchVibratoCountsTheSwingsAndElasticityTheSwingsBack) {
    struct Case {
        int vibrato;
        float elasticity;
        int crossings;  // of the start value
        bool goesBehind;
    };
    const Case cases[] = {{3, 1.0f, 5, true}, {1, 1.0f, 1, true}, {3, 0.0f, 0, false}, {5, 0.3f, 9, true}};
    for (const Case& c : cases) {
        const std::vector<float> s = Sample(engine, c.vibrato, c.elasticity);
        int crossings = 0;
        float lowest = 0, highest = 0;
        for (size_t i = 1; i < s.size(); ++i) {
            if ((s[i - 1] > 0) != (s[i] > 0) && (s[i - 1] < 0 || s[i] < 0)) ++crossings;
            lowest = std::min(lowest, s[i]);
            highest = std::max(highest, s[i]);
        }
        EXPECT_EQ(crossings, c.crossings) << c.vibrato << "/" << c.elasticity;
        EXPECT_EQ(lowest < -1e-4f, c.goesBehind) << c.vibrato << "/" << c.elasticity;
        EXPECT_GT(highest, 0.5f);
        if (c.goesBehind) {
            EXPECT_LT(-lowest, highest * std::max(c.elasticity, 0.01f) + 1e-3f);
        }
    }
}

TEST_F(TweenTest, BadPunchSettingsAreReportedAndCorrected) {
    engine::LogCapture log;
    engine::Transform& t = NewTransform();
    tween::PunchScale(t, Vec3(1), 0.5f, 0, 2.0f);
    EXPECT_TRUE(log.Contains("tween: a punch's vibrato must be 1 or more; using 1"));
    EXPECT_TRUE(log.Contains("tween: a punch's elasticity must be between 0 and 1; clamped"));
    engine.Frame(0.25f);
    EXPECT_NE(t.localScale, Vec3(1));
    engine.Frame(0.25f);
    EXPECT_EQ(t.localScale, Vec3(1));
}

}  // namespace

TEST_F(TweenTest, UnderReducedMotionPunchesHoldStillButTakeTheirTimeAndComplete) {
    engine::Transform& t = NewTransform();
    const PunchStart start(t);
    const Vec3 &startScale = start.scale, &startPos = start.position;
    const engine::Quat& startRot = start.rotation;
    Vec3 value = start.value;
    const Vec3 startValue = value;
    int completed = 0;
    tween::SetReducedMotion(true);
    tween::PunchScale(t, Vec3(-0.15f), 0.37f).OnComplete([&] { ++completed; });
    tween::PunchPosition(t, Vec3(0, 1, 0), 0.37f);
    tween::PunchRotation(t, Vec3(0, 0, 30), 0.37f);
    tween::Punch([&] { return value; }, [&](Vec3 v) { value = v; }, Vec3(5, 0, 0), 0.37f);
    // A move that is not a punch still moves.
    engine::Transform& mover = NewTransform();
    tween::Move(mover, Vec3(1, 0, 0), 0.37f);
    for (int i = 0; i < 35; ++i) {
        engine.Frame(1.0f / 97.0f);
        EXPECT_EQ(t.localScale, startScale);
        EXPECT_EQ(t.localPosition, startPos);
        EXPECT_EQ(t.localRotation, startRot);
        EXPECT_EQ(value, startValue);
    }
    EXPECT_EQ(completed, 0);
    EXPECT_GT(mover.localPosition.x, 0.5f);
    engine.Frame(1.0f / 97.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.liveCount(), 0u);
    tween::SetReducedMotion(false);
}
