#include "engine/platform/wall_clock.h"

namespace engine::WallClock {

namespace {
struct State {
    TimePoint start;
    std::function<double()> elapsed;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

TimePoint Now() {
    const State& s = S();
    if (!s.elapsed) return std::chrono::system_clock::now();
    const auto d = std::chrono::duration<double>(s.elapsed());
    return s.start + std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
}

void UseSimulated(TimePoint start, std::function<double()> elapsedSeconds) {
    S().start = start;
    S().elapsed = std::move(elapsedSeconds);
}

void UseSystem() { S().elapsed = nullptr; }

}  // namespace engine::WallClock
