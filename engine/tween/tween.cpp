#include "engine/tween/tween.h"

#include <cmath>
#include <limits>

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"

namespace engine {
namespace {

struct Resolved {
    TweenCore* core = nullptr;
    TweenRecord* record = nullptr;
    explicit operator bool() const { return record != nullptr; }
};

Resolved Resolve(TweenId id) {
    TweenCore* core = TweenAccess::Core();
    return {core, core ? core->Find(id) : nullptr};
}

// Playback of a tween inside a sequence belongs to the sequence.
bool TopLevel(const TweenRecord& r, const char* what) {
    if (r.parent == kNoRecord) return true;
    TweenLog::Warning(std::string("tween: ") + what + " of a tween inside a sequence is ignored; control the sequence");
    return false;
}

bool TimingOpen(TweenCore& core, TweenRecord& r, const char* what) {
    if (!core.HasStarted(r)) return true;
    TweenLog::Warning(std::string("tween: ") + what + " can't change once a tween has started");
    return false;
}

}  // namespace

std::optional<LoopType> LoopTypeFromIndex(int index) {
    if (index < 0 || index > 2) return std::nullopt;
    return static_cast<LoopType>(index);
}

Tween& Tween::SetEase(Ease ease) {
    if (auto t = Resolve(id_)) {
        if (!EaseFromIndex(static_cast<int>(ease))) {
            TweenLog::Warning("tween: unknown ease " + std::to_string(static_cast<int>(ease)) + "; using the default ease");
            ease = Ease::Unset;
        }
        t.record->ease = ease;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (auto t = Resolve(id_); t && TimingOpen(*t.core, *t.record, "the delay")) {
        if (!(seconds >= 0.0f) || !std::isfinite(seconds)) {
            TweenLog::Warning("tween: a delay must be 0 or more seconds; using 0");
            seconds = 0.0f;
        }
        t.record->delay = seconds;
    }
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto t = Resolve(id_); t && TimingOpen(*t.core, *t.record, "the loops")) {
        if (count < 0 && t.record->parent != kNoRecord)
            TweenLog::Warning("tween: an endless tween inside a sequence runs one loop");
        if (!LoopTypeFromIndex(static_cast<int>(type))) {
            TweenLog::Warning("tween: unknown loop kind; using Restart");
            type = LoopType::Restart;
        }
        t.record->loops = count < 0 ? -1 : count == 0 ? 1 : count;
        t.record->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUpdate(bool unscaledTime) {
    if (auto t = Resolve(id_)) t.record->unscaled = unscaledTime;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    if (auto t = Resolve(id_)) t.record->autoKill = autoKill;
    return *this;
}

Tween& Tween::SetTarget(const Tracked* target) {
    if (auto t = Resolve(id_)) t.record->target = target ? target->Token() : nullptr;
    return *this;
}

Tween& Tween::SetRelative(bool relative) {
    if (auto t = Resolve(id_)) {
        if (t.record->isSequence)
            TweenLog::Warning("tween: a sequence has no end value to make relative");
        else if (TimingOpen(*t.core, *t.record, "relative"))
            t.record->relative = relative;
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto t = Resolve(id_)) t.record->onComplete = std::move(fn);
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (auto t = Resolve(id_)) t.record->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnKill(std::function<void()> fn) {
    if (auto t = Resolve(id_)) t.record->onKill = std::move(fn);
    return *this;
}

void Tween::Pause() {
    if (auto t = Resolve(id_); t && TopLevel(*t.record, "Pause")) t.record->paused = true;
}

void Tween::Play() {
    if (auto t = Resolve(id_); t && TopLevel(*t.record, "Play")) t.record->paused = false;
}

void Tween::Restart(bool includeDelay) {
    if (auto t = Resolve(id_); t && TopLevel(*t.record, "Restart")) t.core->Restart(*t.record, includeDelay);
}

void Tween::Complete() {
    if (auto t = Resolve(id_); t && TopLevel(*t.record, "Complete")) t.core->Complete(*t.record);
}

void Tween::Kill(bool complete) {
    if (auto t = Resolve(id_); t && TopLevel(*t.record, "Kill")) t.core->Kill(*t.record, complete);
}

bool Tween::IsActive() const {
    const auto t = Resolve(id_);
    return t && !t.record->inert;
}

bool Tween::IsPlaying() const {
    const auto t = Resolve(id_);
    if (!t || t.record->inert || t.record->completed) return false;
    const TweenRecord* root = t.core->Root(*t.record);
    return !root->paused && !root->completed;
}

bool Tween::IsComplete() const {
    const auto t = Resolve(id_);
    return t && t.record->completed;
}

float Tween::Duration(bool includeLoops) const {
    const auto t = Resolve(id_);
    if (!t) return 0.0f;
    t.core->LayoutIfNeeded(*t.record);
    const double run = t.core->RunLength(*t.record);
    if (!includeLoops || run <= 0) return static_cast<float>(std::max(0.0, run));
    const int loops = t.core->EffectiveLoops(*t.record);
    return loops < 0 ? std::numeric_limits<float>::infinity() : static_cast<float>(run * loops);
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    const auto t = Resolve(id_);
    if (!t) return 0.0f;
    const TweenRecord& r = *t.record;
    if (r.completed) return 1.0f;
    const double run = t.core->RunLength(r);
    const double p = std::max(0.0, r.position - r.delay);
    if (run <= 0) return 0.0f;
    const int loops = t.core->EffectiveLoops(r);
    if (includeLoops && loops >= 0) return static_cast<float>(std::min(1.0, p / (run * loops)));
    const TweenCore::Place place = t.core->Resolve(r, p);
    return place.done ? 1.0f : static_cast<float>(place.local / run);
}

int Tween::CompletedLoops() const {
    const auto t = Resolve(id_);
    if (!t) return 0;
    const TweenRecord& r = *t.record;
    const TweenCore::Place place = t.core->Resolve(r, r.position - r.delay);
    if (place.done) return r.completed ? static_cast<int>(place.loop + 1) : static_cast<int>(place.loop);
    return static_cast<int>(place.loop);
}

}  // namespace engine
