#pragma once
// The local date and time as the game sees it. In a window it is the system clock; a headless
// run ties it to its own simulated time (the moment the run started plus the engine's unscaled
// time), so a recorded run reports the same durations at any speed and on any machine.
#include <chrono>
#include <functional>

namespace engine {

namespace WallClock {
using TimePoint = std::chrono::system_clock::time_point;

TimePoint Now();
// Now() becomes `start` plus `elapsedSeconds()`; an empty function goes back to the system clock.
void UseSimulated(TimePoint start, std::function<double()> elapsedSeconds);
void UseSystem();
}  // namespace WallClock

}  // namespace engine
