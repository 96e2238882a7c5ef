#pragma once
// Sequences: tweens, callbacks and pauses laid out on one timeline that plays as one tween.
//
// - Append puts an element at the end of the timeline; Join starts it together with the element
//   added last; Insert puts it at a time. A sequence may hold other sequences.
// - The sequence's duration is the end of its last element; the duration of an element is its
//   delay plus all its loops. An endless element runs one loop inside a sequence.
// - Positions are worked out when the sequence starts, so settings given to an element after
//   adding it (but before the start) count.
// - A sequence starts by itself at the next tween phase unless it is paused. Once it has
//   started (or a tween has started) nothing more can be added to it: the refused tween keeps
//   running on its own.
// - Elements are updated in time order (in reverse when the timeline runs backwards), so an
//   element that starts as another ends reads the value the other left. Callbacks fire when the
//   timeline passes their time running forwards.
// - A sequence's Incremental loops run like Restart loops (a timeline has no single value to
//   add to).
// - A tween inside a sequence is controlled only through its sequence; killing the sequence
//   kills its elements.
#include <functional>

#include "engine/tween/tween.h"

namespace engine {

class Sequence : public Tween {
public:
    Sequence() = default;

    Sequence& Append(const Tween& t);
    Sequence& Join(const Tween& t);
    Sequence& Insert(float atTime, const Tween& t);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> fn);
    Sequence& InsertCallback(float atTime, std::function<void()> fn);

    // The settings of Tween, returning the sequence for chaining.
    Sequence& SetEase(Ease ease) { Tween::SetEase(ease); return *this; }
    Sequence& SetDelay(float seconds) { Tween::SetDelay(seconds); return *this; }
    Sequence& SetLoops(int count, LoopType type = LoopType::Restart) { Tween::SetLoops(count, type); return *this; }
    Sequence& SetUpdate(bool unscaledTime) { Tween::SetUpdate(unscaledTime); return *this; }
    Sequence& SetAutoKill(bool autoKill) { Tween::SetAutoKill(autoKill); return *this; }
    Sequence& SetTarget(const Tracked* target) { Tween::SetTarget(target); return *this; }
    Sequence& OnComplete(std::function<void()> fn) { Tween::OnComplete(std::move(fn)); return *this; }
    Sequence& OnUpdate(std::function<void()> fn) { Tween::OnUpdate(std::move(fn)); return *this; }
    Sequence& OnKill(std::function<void()> fn) { Tween::OnKill(std::move(fn)); return *this; }

private:
    explicit Sequence(TweenId id) : Tween(id) {}
    friend struct TweenAccess;
};

namespace tween {
// An empty sequence, playing.
Sequence NewSequence();
}  // namespace tween

}  // namespace engine
