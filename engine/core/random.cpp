#include "engine/core/random.h"

namespace engine::Random {
namespace {
// xoshiro256** seeded through splitmix64.
uint64_t s[4];
bool seeded = false;

uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Seed(uint64_t seed) {
    uint64_t x = seed;
    for (auto& v : s) v = SplitMix(x);
    seeded = true;
}

uint64_t Next() {
    if (!seeded) Seed(0);
    const uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
}

int Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Multiply-shift mapping: uniform enough for game use and identical everywhere.
    const unsigned __int128 m = static_cast<unsigned __int128>(Next()) * span;
    // The offset can exceed INT_MAX when the span does: add in 64 bits.
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 64));
}

float Value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

float Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}
}  // namespace engine::Random
