#pragma once
// Tween handles.
//
// A tween changes one value over time: a transform's position, rotation or scale, or any float,
// vector or colour reached through a getter and a setter. The tween system owns every tween; a
// `Tween` is a small copyable handle to one. A handle outlives its tween safely: once the tween
// is killed (or completed and auto-killed) every call on the handle does nothing and the
// queries read "inactive".
//
// Timing:
// - A tween starts at the tween phase of the frame in which it was made (or the next frame's,
//   when made during the tween phase) and advances by that phase's frame time: made at t = 0
//   with duration d, it shows its end value in the first frame at which the summed frame times
//   reach d. Sums within a microsecond of a boundary count as reaching it.
// - The start value is read in the tween phase in which the delay has run out (the first one
//   for a tween without delay), not when the tween is made; so a tween made after another
//   in a sequence starts from wherever the one before left the value.
// - Loops: count 0 and 1 run once; -1 (any negative count) repeats endlessly. Restart starts
//   every run from the start value; Yoyo runs every other loop backwards in time; Incremental
//   starts every run where the run before ended, adding the same change again.
// - Settings that change the timing (delay, loops, relative) are refused once the tween has
//   begun to run, its delay included; ease, callbacks, target and time mode may change any time.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/tween/ease.h"

namespace engine {

class Tracked;
class Transform;

enum class LoopType : int { Restart = 0, Yoyo = 1, Incremental = 2 };

// A loop kind read from data; nullopt when the number names none.
std::optional<LoopType> LoopTypeFromIndex(int index);

enum class RotateMode {
    Fast,     // the shortest way to the target orientation (never more than half a turn)
    Literal,  // through the Euler angles from the current ones to the target: 0 -> 360 spins once
};

// Which tween of which tween system a handle names; the generation tells a recycled slot from
// the tween that used it before.
struct TweenId {
    uint32_t system = 0;
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const TweenId&) const = default;
};

class Tween {
public:
    Tween() = default;

    // ---- settings (chainable) ----
    // Ease::Unset is the default ease (OutQuad) for a tween, linear time for a sequence.
    Tween& SetEase(Ease ease);
    Tween& SetDelay(float seconds);
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    // True: the tween runs on unscaled time, unaffected by the time scale.
    Tween& SetUpdate(bool unscaledTime);
    // False keeps the tween after it completes (retained), so it can be restarted; it then lives
    // until killed. True (the default) kills it on completion.
    Tween& SetAutoKill(bool autoKill);
    // The tween belongs to `target` for KillAll and stops when `target` is destroyed. Transform
    // tweens start out targeting the transform's object, which also keeps guarding them.
    Tween& SetTarget(const Tracked* target);
    // The end value is taken as an offset from the start value.
    Tween& SetRelative(bool relative = true);
    Tween& OnComplete(std::function<void()> fn);
    Tween& OnUpdate(std::function<void()> fn);  // after every change of value
    Tween& OnKill(std::function<void()> fn);

    // ---- control (tweens inside a sequence are controlled through their sequence) ----
    void Pause();
    void Play();
    // Back to the start values and playing; with includeDelay the delay is waited again.
    void Restart(bool includeDelay = true);
    // Jumps to the end (an endless tween: the end of its current loop) and fires OnComplete.
    void Complete();
    // Stops where it is, fires OnKill; with complete = true completes first.
    void Kill(bool complete = false);

    // ---- state ----
    bool IsActive() const;    // not killed
    bool IsPlaying() const;   // active, not paused, not complete
    bool IsComplete() const;
    // Progress 0..1 of the whole tween (includeLoops) or of the current loop; the delay is not
    // counted. An endless tween reports the current loop either way.
    float ElapsedPercentage(bool includeLoops = true) const;
    // Seconds, delay not included; infinity for an endless tween with includeLoops.
    float Duration(bool includeLoops = true) const;
    int CompletedLoops() const;

    TweenId id() const { return id_; }
    bool operator==(const Tween& o) const { return id_ == o.id_; }

protected:
    explicit Tween(TweenId id) : id_(id) {}
    TweenId id_;

    friend struct TweenAccess;
};

}  // namespace engine
