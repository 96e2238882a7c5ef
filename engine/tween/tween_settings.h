#pragma once
// Process-wide settings of the tween library. A start-up component calls Init once; until then
// the defaults below apply. Settings are read live, so they take effect from the next tween made
// or updated.
namespace engine {

enum class LogBehaviour {
    Default,     // warnings and errors
    Verbose,     // also informational lines (safe-mode stops, settings)
    ErrorsOnly,  // errors only
};

struct TweenSettings {
    // Storage of killed tweens is kept and reused for new ones, so a running game stops allocating
    // once it has made as many tweens at a time as it ever needs. Off: killed tweens free their
    // storage. Handles stay safe either way.
    bool recycle = true;
    // A tween whose target was destroyed stops silently and is removed, without calling its
    // callbacks. Off: it is stopped just the same (freed memory is never touched), and an error
    // is logged, because the caller forgot to kill it.
    bool safeMode = true;
    LogBehaviour log = LogBehaviour::Default;
};

namespace tween {
void Init(const TweenSettings& settings);
const TweenSettings& Settings();
// The player's reduced-motion choice: a punch holds its target at the value it started from
// (it still takes its time and calls its callbacks, so nothing waiting on it changes). Kept
// apart from TweenSettings, which the start-up replaces whole.
void SetReducedMotion(bool on);
bool ReducedMotion();
}  // namespace tween

}  // namespace engine
