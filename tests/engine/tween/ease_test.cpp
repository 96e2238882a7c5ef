#include <gtest/gtest.h>

#include <cmath>

#include "engine/tween/ease.h"

namespace {

using engine::Ease;
using engine::Evaluate;

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < engine::kEaseCount; ++i) {
        const Ease e = static_cast<Ease>(i);
        EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << engine::EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << engine::EaseName(e);
        // Just inside the ends the curve is continuous with them (no jump at the clamp).
        EXPECT_NEAR(Evaluate(e, 1e-4f), 0.0f, 0.02f) << engine::EaseName(e);
        EXPECT_NEAR(Evaluate(e, 1.0f - 1e-4f), 1.0f, 0.02f) << engine::EaseName(e);
    }
}

struct Midpoint {
    Ease ease;
    float t;
    float expected;
};

class EaseMidpoint : public ::testing::TestWithParam<Midpoint> {};

TEST_P(EaseMidpoint, MatchesTheCurve) {
    const Midpoint m = GetParam();
    EXPECT_NEAR(Evaluate(m.ease, m.t), m.expected, 1e-5f) << engine::EaseName(m.ease) << " at " << m.t;
}

INSTANTIATE_TEST_SUITE_P(
    Curves, EaseMidpoint,
    ::testing::Values(Midpoint{Ease::Linear, 0.5f, 0.5f}, Midpoint{Ease::OutQuad, 0.5f, 0.75f},
                      Midpoint{Ease::InQuad, 0.5f, 0.25f}, Midpoint{Ease::Unset, 0.5f, 0.75f},
                      Midpoint{Ease::InOutQuad, 0.25f, 0.125f}, Midpoint{Ease::InOutQuad, 0.75f, 0.875f},
                      Midpoint{Ease::InCubic, 0.5f, 0.125f}, Midpoint{Ease::OutCubic, 0.5f, 0.875f},
                      Midpoint{Ease::InQuart, 0.5f, 0.0625f}, Midpoint{Ease::OutQuint, 0.5f, 1.0f - 0.03125f},
                      Midpoint{Ease::InSine, 0.5f, 1.0f - std::cos(3.14159265f / 4.0f)},
                      Midpoint{Ease::OutSine, 0.5f, std::sin(3.14159265f / 4.0f)},
                      Midpoint{Ease::InOutSine, 0.5f, 0.5f}, Midpoint{Ease::InExpo, 0.5f, 0.03125f},
                      Midpoint{Ease::OutExpo, 0.5f, 0.96875f}, Midpoint{Ease::InOutExpo, 0.5f, 0.5f},
                      Midpoint{Ease::InCirc, 0.6f, 0.2f}, Midpoint{Ease::OutCirc, 0.4f, 0.8f},
                      Midpoint{Ease::OutBounce, 0.5f, 0.765625f}, Midpoint{Ease::InBounce, 0.5f, 0.234375f},
                      Midpoint{Ease::InOutBounce, 0.5f, 0.5f}, Midpoint{Ease::Flash, 0.2f, 1.0f},
                      Midpoint{Ease::Flash, 0.4f, 0.0f}, Midpoint{Ease::Flash, 0.5f, 0.5f},
                      Midpoint{Ease::InFlash, 0.5f, 0.75f}, Midpoint{Ease::OutFlash, 0.5f, 0.25f},
                      Midpoint{Ease::InOutFlash, 0.5f, 0.5f}));

TEST(Ease, PowerSineExpoAndCircCurvesNeverGoBack) {
    for (int i = static_cast<int>(Ease::Linear); i <= static_cast<int>(Ease::InOutCirc); ++i) {
        const Ease e = static_cast<Ease>(i);
        float previous = 0.0f;
        for (int s = 1; s <= 200; ++s) {
            const float v = Evaluate(e, s / 200.0f);
            EXPECT_GE(v, previous - 1e-6f) << engine::EaseName(e) << " at " << s / 200.0f;
            EXPECT_LE(v, 1.0f + 1e-6f) << engine::EaseName(e);
            previous = v;
        }
    }
}

TEST(Ease, BackAndElasticOvershoot) {
    EXPECT_LT(Evaluate(Ease::InBack, 0.3f), 0.0f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.0f);
    EXPECT_GT(Evaluate(Ease::OutElastic, 0.1f), 1.0f);
    EXPECT_LT(Evaluate(Ease::InElastic, 0.9f), 0.0f);
}

TEST(Ease, FlashSwingsBackAndForth) {
    // Five half-swings: end, start, end, start, end.
    const float peaks[] = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(Evaluate(Ease::Flash, peaks[i]), i % 2 == 0 ? 1.0f : 0.0f, 1e-5f);
    // InFlash reaches its first peak later than Flash, OutFlash earlier.
    EXPECT_LT(Evaluate(Ease::InFlash, 0.2f), 1.0f);
    EXPECT_NEAR(Evaluate(Ease::InFlash, std::sqrt(0.2f)), 1.0f, 1e-4f);
    EXPECT_NEAR(Evaluate(Ease::OutFlash, 1.0f - std::sqrt(0.8f)), 1.0f, 1e-4f);
}

TEST(Ease, ProgressOutsideZeroToOneIsClamped) {
    EXPECT_EQ(Evaluate(Ease::Linear, -2.0f), 0.0f);
    EXPECT_EQ(Evaluate(Ease::OutBack, 3.0f), 1.0f);
    EXPECT_EQ(Evaluate(Ease::OutQuad, std::nanf("")), 0.0f);
}

TEST(Ease, SelectorsKeepTheirDataNumbers) {
    struct Named {
        int index;
        Ease ease;
        const char* name;
    };
    const Named table[] = {{0, Ease::Unset, "Unset"},         {1, Ease::Linear, "Linear"},
                           {2, Ease::InSine, "InSine"},       {7, Ease::InOutQuad, "InOutQuad"},
                           {8, Ease::InCubic, "InCubic"},     {11, Ease::InQuart, "InQuart"},
                           {14, Ease::InQuint, "InQuint"},    {17, Ease::InExpo, "InExpo"},
                           {20, Ease::InCirc, "InCirc"},      {23, Ease::InElastic, "InElastic"},
                           {26, Ease::InBack, "InBack"},      {29, Ease::InBounce, "InBounce"},
                           {31, Ease::InOutBounce, "InOutBounce"}, {32, Ease::Flash, "Flash"},
                           {33, Ease::InFlash, "InFlash"},    {34, Ease::OutFlash, "OutFlash"},
                           {35, Ease::InOutFlash, "InOutFlash"}};
    for (const Named& n : table) {
        ASSERT_EQ(engine::EaseFromIndex(n.index), n.ease) << n.index;
        EXPECT_EQ(engine::EaseName(n.ease), n.name);
    }
    EXPECT_FALSE(engine::EaseFromIndex(-1).has_value());
    EXPECT_FALSE(engine::EaseFromIndex(36).has_value());
}

}  // namespace
