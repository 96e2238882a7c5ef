// The engine's random generator: repeatable sequences and ranges that hold.
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <vector>

namespace {

namespace Random = engine::Random;

// Reseeds before drawing, so two calls with equal arguments can be compared directly. The three
// kinds of draw take turns, which makes the comparison cover Range and Value as well as Next.
std::vector<uint64_t> Draw(uint64_t seed, int n) {
    Random::Seed(seed);
    std::vector<uint64_t> out;
    for (int i = 0; i < n; ++i) {
        switch (i % 3) {
            case 0: out.push_back(Random::Next()); break;
            case 1: out.push_back(static_cast<uint64_t>(Random::Range(-1000, 1000))); break;
            // Value lies between 0 and 1, so casting it directly would turn nearly every draw into
            // 0. Scaling first keeps about six digits to compare.
            default: out.push_back(static_cast<uint64_t>(Random::Value() * 1e6f)); break;
        }
    }
    return out;
}

TEST(RandomTest, SameSeedGivesTheSameSequence) {
    EXPECT_EQ(Draw(42, 3000), Draw(42, 3000));
    EXPECT_EQ(Draw(0, 3000), Draw(0, 3000));
    EXPECT_NE(Draw(42, 3000), Draw(43, 3000));
    // Reseeding midway restarts the sequence.
    Random::Seed(7);
    const uint64_t first = Random::Next();
    Random::Next();
    Random::Seed(7);
    EXPECT_EQ(Random::Next(), first);
}

TEST(RandomTest, SequenceIsTheSameOnEveryPlatform) {
    // Recorded replays depend on these exact values.
    Random::Seed(42);
    EXPECT_EQ(Random::Next(), 0x15780b2e0c2ec716ull);
    EXPECT_EQ(Random::Next(), 0x6104d9866d113a7eull);
    EXPECT_EQ(Random::Next(), 0xae17533239e499a1ull);
}

TEST(RandomTest, IntRangeStaysInBoundsAndReachesBothEnds) {
    struct Case {
        int min, max;
    };
    // The upper bound is exclusive: {5, 6} can only give 5, which then counts as both the first
    // and the last value. The cases at INT_MAX and INT_MIN would show an overflow in the bounds
    // arithmetic.
    const Case cases[] = {{0, 2}, {0, 10}, {-3, 3}, {-5, -1}, {5, 6}, {INT_MAX - 3, INT_MAX}, {INT_MIN, INT_MIN + 4}};
    Random::Seed(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.min << ", " << c.max << ")");
        bool sawMin = false, sawLast = false;
        for (int i = 0; i < 20000; ++i) {
            const int v = Random::Range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            sawMin |= v == c.min;
            sawLast |= v == c.max - 1;
        }
        EXPECT_TRUE(sawMin);
        EXPECT_TRUE(sawLast);
    }
}

TEST(RandomTest, IntRangeOverTheWholeIntSpanStaysInBounds) {
    Random::Seed(3);
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 20000; ++i) {
        // The width here is 2^32 - 1, which does not fit in an int, so max - min computed as int
        // would overflow.
        const int v = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(v, INT_MAX);
        sawNegative |= v < 0;
        sawPositive |= v > 0;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST(RandomTest, EmptyOrReversedIntRangeGivesItsMinimum) {
    Random::Seed(5);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(Random::Range(4, 4), 4);
        EXPECT_EQ(Random::Range(9, 2), 9);
    }
}

TEST(RandomTest, FloatValuesStayInTheirRanges) {
    Random::Seed(11);
    // Each starts at the opposite end of the range, so that the draws pull them apart.
    float lo = 1, hi = 0;
    for (int i = 0; i < 50000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        const float r = Random::Range(-2.5f, 7.5f);
        ASSERT_GE(r, -2.5f);
        ASSERT_LE(r, 7.5f);
    }
    // With 50000 even draws about 50 should fall below 0.001, and as many above 0.999.
    EXPECT_LT(lo, 0.001f);
    EXPECT_GT(hi, 0.999f);
}

}  // namespace
