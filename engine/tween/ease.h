#pragma once
// Easing curves: how a tween's progress (0..1 in time) maps to progress in value.
//
// The numeric values are the ease selectors stored in data files, so their order is fixed.
// Every curve maps 0 to exactly 0 and 1 to exactly 1, so a tween always starts at its start
// value and ends at exactly its end value; between them Back and Elastic overshoot (values
// outside 0..1) and the flash curves swing back and forth.
#include <optional>
#include <string_view>

namespace engine {

enum class Ease : int {
    Unset = 0,  // no ease chosen: the default ease (OutQuad) applies
    Linear = 1,
    InSine = 2, OutSine = 3, InOutSine = 4,
    InQuad = 5, OutQuad = 6, InOutQuad = 7,
    InCubic = 8, OutCubic = 9, InOutCubic = 10,
    InQuart = 11, OutQuart = 12, InOutQuart = 13,
    InQuint = 14, OutQuint = 15, InOutQuint = 16,
    InExpo = 17, OutExpo = 18, InOutExpo = 19,
    InCirc = 20, OutCirc = 21, InOutCirc = 22,
    InElastic = 23, OutElastic = 24, InOutElastic = 25,
    InBack = 26, OutBack = 27, InOutBack = 28,
    InBounce = 29, OutBounce = 30, InOutBounce = 31,
    // Flash curves run back and forth between start (0) and end (1) in five equal half-swings:
    // 0 -> 1 -> 0 -> 1 -> 0 -> 1. Flash spaces them evenly; InFlash warps time quadratically so
    // the swings speed up, OutFlash so they slow down, InOutFlash speeds up then slows down.
    Flash = 32, InFlash = 33, OutFlash = 34, InOutFlash = 35,
};

inline constexpr int kEaseCount = 36;
// The ease of a tween that sets none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The curve's value at t; t is clamped to 0..1. Ease::Unset evaluates the default ease.
float Evaluate(Ease ease, float t);

// An ease selector read from data; nullopt when the number names no ease.
std::optional<Ease> EaseFromIndex(int index);

// "OutQuad", "InOutFlash", ...; "Unset" for 0.
std::string_view EaseName(Ease ease);

}  // namespace engine
