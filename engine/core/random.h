#pragma once
// The engine's one random generator. Deterministic for a seed on every platform
// (its own algorithm and range mapping, not the standard library's distributions).
#include <cstdint>

namespace engine::Random {
void Seed(uint64_t seed);
uint64_t Next();                  // 64 random bits
int Range(int minInclusive, int maxExclusive);  // max <= min gives min
float Range(float minInclusive, float maxInclusive);
float Value();                    // [0, 1]
}  // namespace engine::Random
