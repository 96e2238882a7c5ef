#pragma once
// A player for headless runs. "perfect" taps when an object of the knife's colour has its
// "Perfect" zone under the knife; "sloppy" taps at random moments drawn from the run's seed.
// It reads game state only, and taps through the same input path as a person.
#include <cstdint>
#include <string>

#include "engine/core/handle.h"
#include "engine/input/input.h"

class Tool;

namespace app {

class Autoplay {
public:
    enum class Style { Perfect, Sloppy };
    Autoplay(Style style, uint64_t seed) : style_(style), state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

    // Call at the start of every frame, before input is dispatched.
    void Poll(engine::Engine& e, engine::InputSystem& input);
    int taps() const { return taps_; }

private:
    void Tap(engine::InputSystem& input);
    double NextUnit();  // its own generator: the game's random numbers stay as they are

    Style style_;
    uint64_t state_;
    engine::Handle<Tool> tool_;
    double nextSloppyTap_ = -1;
    int taps_ = 0;
};

}  // namespace app
