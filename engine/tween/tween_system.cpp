#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/tween/tween_core.h"
#include "engine/tween/tween_log.h"
#include "engine/tween/tween_settings.h"

namespace engine {
namespace {

// Frame times are floats; sums within this of a boundary count as reaching it, so 60 frames of
// 1/60 s finish a one-second tween in the 60th frame whatever the rounding.
constexpr double kTimeEpsilon = 1e-6;
constexpr float kPi = 3.14159265358979323846f;

TweenSystem* g_current = nullptr;
uint32_t g_nextSerial = 1;

// Calls a callback stored in a record. The function is moved out for the call, so a callback
// that replaces itself (or its tween's other callbacks) never destroys the code that runs.
void Fire(std::function<void()>& slot) {
    if (!slot) return;
    std::function<void()> fn = std::move(slot);
    slot = nullptr;
    fn();
    if (!slot) slot = std::move(fn);
}

// Offset 0..1 of a punch at eased progress t: `vibrato` oscillations whose amplitude falls
// linearly to zero; swings back past the start are scaled by the elasticity.
float PunchWave(float t, int vibrato, float elasticity) {
    const float s = std::sin(2.0f * kPi * static_cast<float>(vibrato) * t);
    return (1.0f - t) * (s >= 0.0f ? s : elasticity * s);
}

bool Backward(const TweenRecord& r, int64_t loop) { return r.loopType == LoopType::Yoyo && (loop % 2) == 1; }

Quat PowRotation(const Quat& q, int64_t k) {
    const float angle = glm::angle(q);
    if (std::abs(angle) < 1e-7f) return kIdentityRotation;
    return glm::angleAxis(angle * static_cast<float>(k), glm::axis(q));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TweenRecord

void TweenRecord::Reset() {
    std::vector<SequenceElement> keepElements = std::move(elements);
    std::vector<uint32_t> keepOrder = std::move(order);
    keepElements.clear();  // drops the element callbacks
    keepOrder.clear();
    const uint32_t keepIndex = index;
    const uint32_t keepGeneration = generation;
    *this = TweenRecord{};
    index = keepIndex;
    generation = keepGeneration;
    elements = std::move(keepElements);
    order = std::move(keepOrder);
}

// ---------------------------------------------------------------------------------------------
// TweenSystem

TweenSystem::TweenSystem() {
    if (Engine* e = Engine::CurrentOrNull())
        Attach(*e);
    else
        TweenLog::Error("tween: no engine is running; the tween system does nothing");
}

TweenSystem::TweenSystem(Engine& engine) { Attach(engine); }

void TweenSystem::Attach(Engine& engine) {
    if (g_current) {
        TweenLog::Error("tween: a tween system is already running; this one does nothing");
        return;
    }
    engine_ = &engine;
    core_ = std::make_unique<TweenCore>(g_nextSerial++);
    engine.AddService(this);
    g_current = this;
}

TweenSystem::~TweenSystem() {
    if (g_current == this) g_current = nullptr;
    // An engine destroyed first (the wrong order) must not be touched.
    if (engine_ && Engine::CurrentOrNull() == engine_) engine_->RemoveService(this);
}

TweenSystem* TweenSystem::Current() { return g_current; }

void TweenSystem::OnTweens(float dt, float unscaledDt) {
    if (core_) core_->Update(dt, unscaledDt);
}

void TweenSystem::OnSceneUnloaded() {
    if (core_) core_->DropOrphans();
}

int TweenSystem::KillAll(const Tracked* target, bool complete) {
    return core_ ? core_->KillAll(target, complete) : 0;
}
int TweenSystem::KillAll(Transform& transform, bool complete) { return KillAll(&transform.object(), complete); }
int TweenSystem::KillEverything(bool complete) { return core_ ? core_->KillEverything(complete) : 0; }
size_t TweenSystem::liveCount() const { return core_ ? core_->liveCount() : 0; }
size_t TweenSystem::pooledCount() const { return core_ ? core_->pooledCount() : 0; }

int tween::KillAll(const Tracked* target, bool complete) {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->KillAll(target, complete) : 0;
}
int tween::KillAll(Transform& transform, bool complete) { return KillAll(&transform.object(), complete); }

TweenCore* TweenAccess::Core() {
    TweenSystem* s = TweenSystem::Current();
    return s ? s->core_.get() : nullptr;
}

Tween MakeTween(TweenRequest request) {
    TweenCore* core = TweenAccess::Core();
    if (!core) {
        TweenLog::Error("tween: no tween system is running; the tween was not made");
        return {};
    }
    if (!(request.duration >= 0.0f) || !std::isfinite(request.duration)) {
        TweenLog::Warning("tween: a tween's duration must be a number of seconds, 0 or more; using 0");
        request.duration = 0.0f;
    }
    return core->Create(std::move(request));
}

// ---------------------------------------------------------------------------------------------
// TweenCore: storage

TweenCore::TweenCore(uint32_t serial) : serial_(serial) {
    slots_.reserve(64);
    freeSlots_.reserve(64);
    active_.reserve(64);
    releaseQueue_.reserve(64);
}

TweenCore::~TweenCore() = default;  // drops every record without calling back

TweenRecord* TweenCore::Find(TweenId id) const {
    if (id.system != serial_) return nullptr;
    TweenRecord* r = Slot(id.index);
    if (!r || !r->inUse || r->killed || r->generation != id.generation) return nullptr;
    return r;
}

TweenRecord* TweenCore::Root(TweenRecord& r) const {
    TweenRecord* at = &r;
    while (at->parent != kNoRecord) {
        TweenRecord* up = Slot(at->parent);
        if (!up) break;
        at = up;
    }
    return at;
}

TweenRecord& TweenCore::Allocate(bool sequence) {
    uint32_t index;
    if (!freeSlots_.empty() && !flushing_) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
        if (!slots_[index]) {
            slots_[index] = std::make_unique<TweenRecord>();
            slots_[index]->index = index;
        }
    } else {
        index = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique<TweenRecord>());
        slots_[index]->index = index;
    }
    TweenRecord& r = *slots_[index];
    const uint32_t generation = r.generation;
    r.Reset();
    r.generation = generation;
    r.inUse = true;
    r.isSequence = sequence;
    ++live_;
    active_.push_back(index);
    return r;
}

Tween TweenCore::Create(TweenRequest&& request) {
    TweenRecord& r = Allocate(false);
    r.property = request.property;
    r.shape = request.shape;
    r.transform = request.transform;
    r.axis = request.axis;
    r.rotateMode = request.rotateMode;
    r.accessor = std::move(request.accessor);
    r.endInput = request.end;
    r.duration = request.duration;
    r.vibrato = request.vibrato;
    r.elasticity = request.elasticity;
    if (request.guard) {
        r.guard = request.guard->Token();
        r.target = r.guard;
    }
    return TweenAccess::MakeTween(IdOf(r));
}

Sequence TweenCore::CreateSequence() { return TweenAccess::MakeSequence(IdOf(Allocate(true))); }

size_t TweenCore::pooledCount() const {
    size_t n = 0;
    for (uint32_t i : freeSlots_)
        if (slots_[i]) ++n;
    return n;
}

void TweenCore::Leave() {
    if (--busy_ == 0) Flush();
}

void TweenCore::Flush() {
    // Destroying a record's callbacks runs the destructors of what they captured, which may call
    // back in: hold further flushes off, and hand out no released slot until the list is clean.
    ++busy_;
    flushing_ = true;
    const bool recycle = tween::Settings().recycle;
    for (size_t i = 0; i < releaseQueue_.size(); ++i) {
        const uint32_t index = releaseQueue_[i];
        TweenRecord* r = Slot(index);
        if (!r || !r->inUse) continue;
        ++r->generation;  // every handle to it reads inactive from here on
        r->Reset();
        if (!recycle) slots_[index].reset();
        freeSlots_.push_back(index);
    }
    releaseQueue_.clear();
    std::erase_if(active_, [this](uint32_t i) {
        const TweenRecord* r = Slot(i);
        return !r || !r->inUse || r->killed || r->parent != kNoRecord;
    });
    flushing_ = false;
    --busy_;
}

// ---------------------------------------------------------------------------------------------
// TweenCore: timing

int TweenCore::EffectiveLoops(const TweenRecord& r) const {
    if (r.loops == 0) return 1;
    if (r.loops < 0 && (r.parent != kNoRecord || RunLength(r) <= 0)) return 1;
    return r.loops;
}

double TweenCore::Total(const TweenRecord& r) const {
    const double run = RunLength(r);
    if (run <= 0) return r.delay;
    const int loops = EffectiveLoops(r);
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return r.delay + run * loops;
}

TweenCore::Place TweenCore::Resolve(const TweenRecord& r, double p) const {
    const double run = RunLength(r);
    if (run <= 0) return {0, 0.0, p >= -kTimeEpsilon};
    if (p <= 0) return {0, 0.0, false};
    const int loops = EffectiveLoops(r);
    if (loops >= 0 && p >= run * loops - kTimeEpsilon) return {loops - 1, run, true};
    const double k = std::floor((p + kTimeEpsilon) / run);
    const auto loop = static_cast<int64_t>(std::min(k, 9.0e18));
    return {loop, std::max(0.0, p - k * run), false};
}

bool TweenCore::HasStarted(TweenRecord& r) const {
    const TweenRecord* root = Root(r);
    return r.started || r.position > 0 || root->started || root->position > 0;
}

void TweenCore::LayoutIfNeeded(TweenRecord& r) {
    // Positions stay fixed once the root has started; before, they follow the elements' settings.
    if (!r.isSequence) return;
    TweenRecord* root = Root(r);
    if (!root->started) Layout(*root);
}

void TweenCore::Layout(TweenRecord& s) {
    using Op = SequenceElement::Op;
    double end = 0, last = 0;
    for (SequenceElement& e : s.elements) {
        TweenRecord* c = e.child != kNoRecord ? Slot(e.child) : nullptr;
        if (c && c->isSequence) Layout(*c);
        e.total = c ? Total(*c) : 0.0;
        switch (e.op) {
            case Op::Append: e.start = end; break;
            case Op::Join: e.start = last; break;
            case Op::Insert: e.start = e.time; break;
            case Op::Interval: e.start = end; break;
            case Op::Callback: e.start = end; break;
            case Op::InsertCallback: e.start = e.time; break;
        }
        last = e.start;
        end = std::max(end, e.start + (e.op == Op::Interval ? e.time : e.total));
    }
    s.runLength = end;
    // Insertion sort: stable, and no scratch storage in a path that runs every frame of a delay.
    s.order.clear();
    for (uint32_t i = 0; i < s.elements.size(); ++i) {
        if (s.elements[i].op == Op::Interval) continue;
        s.order.push_back(i);
        for (size_t j = s.order.size() - 1; j > 0 && s.elements[s.order[j - 1]].start > s.elements[s.order[j]].start; --j)
            std::swap(s.order[j - 1], s.order[j]);
    }
}

// ---------------------------------------------------------------------------------------------
// TweenCore: playback

void TweenCore::Update(float dt, float unscaledDt) {
    Enter();
    // Tweens made during this phase (by callbacks) start at the next one.
    const size_t count = active_.size();
    for (size_t i = 0; i < count; ++i) {
        TweenRecord* r = Slot(active_[i]);
        if (!r || !r->inUse || r->killed || r->parent != kNoRecord) continue;
        if (!CheckAlive(*r)) continue;
        if (r->paused || r->completed) continue;
        const double step = std::max(0.0f, r->unscaled ? unscaledDt : dt);
        if (r->isSequence && !r->started) Layout(*r);
        r->applying = true;
        Advance(*r, r->position + step, true);
        r->applying = false;
        RunPending(*r);
    }
    Leave();
}

void TweenCore::Advance(TweenRecord& r, double position, bool fire) {
    r.position = std::clamp(position, 0.0, Total(r));
    const double p = r.position - r.delay;
    if (!r.started && p < -kTimeEpsilon) return;  // still waiting out the delay
    Apply(r, Resolve(r, p), fire);
}

void TweenCore::Apply(TweenRecord& r, const Place& place, bool fire) {
    if (!CheckAlive(r)) return;
    if (!r.started) Capture(r);
    if (r.isSequence) {
        SweepSequence(r, place.loop, place.local, fire);
    } else {
        ApplyValue(r, place.loop, place.local);
        r.loop = place.loop;
    }
    if (r.killed || r.inert) return;
    if (fire) Fire(r.onUpdate);
    if (r.killed) return;
    if (!place.done) {
        r.completed = false;
        return;
    }
    if (r.completed) return;
    r.completed = true;
    if (fire) Fire(r.onComplete);
    if (r.parent == kNoRecord && r.autoKill && !r.killed) KillNow(r, fire);
}

void TweenCore::Capture(TweenRecord& r) {
    r.started = true;
    if (r.isSequence) {
        r.loop = 0;
        r.timeline = -1;
        return;
    }
    if (r.property == TweenProperty::Rotation || r.property == TweenProperty::LocalRotation) {
        const Quat q = r.property == TweenProperty::Rotation ? r.transform->rotation() : r.transform->localRotation;
        const Vec3 startEuler = QuatToEuler(q);
        r.startRot = q;
        r.start = Vec4(startEuler, 0.0f);
        if (r.shape == TweenShape::Punch) {
            r.end = r.start;
            r.change = r.endInput;
            return;
        }
        const Vec3 endEuler = r.relative ? startEuler + Vec3(r.endInput) : Vec3(r.endInput);
        r.end = Vec4(endEuler, 0.0f);
        r.change = r.end - r.start;
        r.endRot = EulerToQuat(endEuler);
        if (glm::dot(r.startRot, r.endRot) < 0.0f) r.endRot = -r.endRot;  // the short way round
        return;
    }
    r.start = Read(r);
    if (r.shape == TweenShape::Punch) {
        r.end = r.start;
        r.change = r.endInput;
        return;
    }
    r.end = r.relative ? r.start + r.endInput : r.endInput;
    r.change = r.end - r.start;
}

void TweenCore::ApplyValue(TweenRecord& r, int64_t loop, double local) {
    const double run = r.duration;
    double frac = run > 0 ? local / run : 1.0;
    if (Backward(r, loop)) frac = 1.0 - frac;
    const float e = Evaluate(r.ease, static_cast<float>(frac));
    const int64_t k = r.loopType == LoopType::Incremental ? loop : 0;
    // Exact start and end values at the ends of a run; overshooting eases pass 1 in between.
    const bool atStart = e == 0.0f && k == 0;
    const bool atEnd = e == 1.0f && k == 0;

    const bool rotation = r.property == TweenProperty::Rotation || r.property == TweenProperty::LocalRotation;
    if (rotation) {
        Quat q;
        if (r.shape == TweenShape::Punch) {
            q = (e == 0.0f || e == 1.0f || tween::ReducedMotion())
                    ? r.startRot
                    : EulerToQuat(Vec3(r.start) + Vec3(r.change) * PunchWave(e, r.vibrato, r.elasticity));
        } else if (r.rotateMode == RotateMode::Literal) {
            q = atStart ? r.startRot
                : atEnd ? EulerToQuat(Vec3(r.end))
                        : EulerToQuat(Vec3(r.start) + Vec3(r.change) * (static_cast<float>(k) + e));
        } else {
            Quat from = r.startRot, to = r.endRot;
            if (k > 0) {
                const Quat step = r.endRot * glm::inverse(r.startRot);
                from = glm::normalize(PowRotation(step, k) * r.startRot);
                to = glm::normalize(step * from);
            }
            q = e == 0.0f ? from : e == 1.0f ? to : glm::normalize(glm::slerp(from, to, e));
        }
        if (r.property == TweenProperty::Rotation)
            r.transform->SetRotation(q);
        else
            r.transform->localRotation = q;
        return;
    }

    Vec4 v;
    if (r.shape == TweenShape::Punch)
        v = (e == 0.0f || e == 1.0f || tween::ReducedMotion()) ? r.start : r.start + r.change * PunchWave(e, r.vibrato, r.elasticity);
    else
        v = atStart ? r.start : atEnd ? r.end : r.start + r.change * (static_cast<float>(k) + e);
    Write(r, v);
}

Vec4 TweenCore::Read(const TweenRecord& r) const {
    Vec3 v(0.0f);
    switch (r.property) {
        case TweenProperty::Accessor:
            return std::visit(
                [](const auto& a) -> Vec4 {
                    using A = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<A, TweenAccessorOf<float>>) return Vec4(a.get(), 0, 0, 0);
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Vec2>>) return Vec4(a.get(), 0, 0);
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Vec3>>) return Vec4(a.get(), 0);
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Color>>) {
                        const Color c = a.get();
                        return Vec4(c.r, c.g, c.b, c.a);
                    } else return Vec4(0.0f);
                },
                r.accessor);
        case TweenProperty::Position: v = r.transform->position(); break;
        case TweenProperty::LocalPosition: v = r.transform->localPosition; break;
        case TweenProperty::LocalScale: v = r.transform->localScale; break;
        case TweenProperty::Rotation:
        case TweenProperty::LocalRotation: break;  // rotations are read as quaternions
    }
    return r.axis >= 0 ? Vec4(v[r.axis], 0, 0, 0) : Vec4(v, 0);
}

void TweenCore::Write(TweenRecord& r, const Vec4& v) {
    auto merged = [&](Vec3 current) {
        if (r.axis < 0) return Vec3(v);
        current[r.axis] = v.x;
        return current;
    };
    switch (r.property) {
        case TweenProperty::Accessor:
            std::visit(
                [&v](auto& a) {
                    using A = std::decay_t<decltype(a)>;
                    if constexpr (std::is_same_v<A, TweenAccessorOf<float>>) a.set(v.x);
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Vec2>>) a.set(Vec2(v));
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Vec3>>) a.set(Vec3(v));
                    else if constexpr (std::is_same_v<A, TweenAccessorOf<Color>>) a.set(Color(v.x, v.y, v.z, v.w));
                },
                r.accessor);
            break;
        case TweenProperty::Position: r.transform->SetPosition(merged(r.transform->position())); break;
        case TweenProperty::LocalPosition: r.transform->localPosition = merged(r.transform->localPosition); break;
        case TweenProperty::LocalScale: r.transform->localScale = merged(r.transform->localScale); break;
        case TweenProperty::Rotation:
        case TweenProperty::LocalRotation: break;
    }
}

bool TweenCore::CheckAlive(TweenRecord& r) {
    const bool alive = (!r.guard || r.guard->target) && (!r.target || r.target->target);
    if (alive) return true;
    if (tween::Settings().safeMode)
        TweenLog::Info("tween: the target of a tween was destroyed; the tween stopped");
    else
        TweenLog::Error("tween: the target of a tween was destroyed while it ran; the tween stopped "
                        "(kill the tweens of an object before destroying it)");
    // Its callbacks may well point into the destroyed target: none of them is called.
    if (r.parent == kNoRecord)
        KillNow(r, false);
    else
        r.inert = true;
    return false;
}

// ---- sequences ----

void TweenCore::SweepSequence(TweenRecord& s, int64_t loop, double local, bool fire) {
    const double run = s.runLength;
    auto timelineAt = [&](int64_t l, double at) {
        if (run <= 0) return 0.0;
        double frac = at / run;
        if (Backward(s, l)) frac = 1.0 - frac;
        // A sequence without an ease runs its timeline linearly.
        const double eased = s.ease == Ease::Unset ? frac : Evaluate(s.ease, static_cast<float>(frac));
        return run * eased;
    };
    auto runStart = [&](int64_t l) { return Backward(s, l) ? run : 0.0; };
    auto runEnd = [&](int64_t l) { return Backward(s, l) ? 0.0 : run; };
    const double target = timelineAt(loop, local);

    if (loop > s.loop) {
        // Finish the run, enter the new one at its start (a restart rewinds every element), go on.
        SweepTo(s, runEnd(s.loop), fire);
        if (s.killed) return;
        s.loop = loop;
        SweepTo(s, runStart(loop), fire);
        if (s.killed) return;
        if (!Backward(s, loop)) s.timeline = -1;  // callbacks at time 0 belong to this run too
    } else if (loop < s.loop) {
        SweepTo(s, runStart(s.loop), fire);
        if (s.killed) return;
        s.loop = loop;
        SweepTo(s, runEnd(loop), false);  // entering a run from its end is no forward pass
        if (s.killed) return;
    }
    SweepTo(s, target, fire);
}

void TweenCore::SweepTo(TweenRecord& s, double timeline, bool fire) {
    const double from = s.timeline;
    if (timeline >= from) {
        for (size_t i = 0; i < s.order.size(); ++i) {
            SequenceElement& e = s.elements[s.order[i]];
            if (e.child == kNoRecord) {
                if (fire && from < e.start && e.start <= timeline) Fire(e.callback);
            } else {
                ChildGoto(s, e, timeline, fire);
            }
            if (s.killed) return;
        }
    } else {
        for (size_t i = s.order.size(); i-- > 0;) {
            const SequenceElement& e = s.elements[s.order[i]];
            if (e.child != kNoRecord) ChildGoto(s, e, timeline, fire);
            if (s.killed) return;
        }
    }
    s.timeline = timeline;
}

void TweenCore::ChildGoto(TweenRecord& s, const SequenceElement& e, double timeline, bool fire) {
    TweenRecord* c = Slot(e.child);
    if (!c || !c->inUse || c->killed || c->inert) return;
    double at = timeline - e.start;
    if (at < 0) {
        if (!c->started) return;  // not reached yet: its start values are still unread
        at = 0;
    }
    at = std::min(at, e.total);
    if (c->started && at == c->position) return;  // nothing changes: leave the value to others
    Advance(*c, at, fire);
}

void TweenCore::Rewind(TweenRecord& r) {
    if (r.started && CheckAlive(r)) {
        if (r.isSequence) {
            SweepTo(r, 0.0, false);
            r.timeline = -1;
        } else {
            ApplyValue(r, 0, 0.0);
        }
    }
    r.loop = 0;
    r.completed = false;
}

// ---------------------------------------------------------------------------------------------
// TweenCore: control

void TweenCore::RunPending(TweenRecord& r) {
    // Requests a tween's own callbacks made while it was being run; bounded, as each request
    // clears itself and Restart does not complete anything by itself.
    for (int guard = 0; guard < 8 && !r.killed; ++guard) {
        if (r.pendingComplete) {
            r.pendingComplete = false;
            Complete(r);
            continue;
        }
        if (r.pendingKill) {
            r.pendingKill = false;
            KillNow(r, true);
            break;
        }
        if (r.pendingRestart) {
            r.pendingRestart = false;
            Restart(r, r.pendingRestartDelay);
            continue;
        }
        break;
    }
}

void TweenCore::CompleteNow(TweenRecord& r) {
    if (r.isSequence && !r.started) Layout(r);
    const double run = RunLength(r);
    const int loops = EffectiveLoops(r);
    Place end{0, run, true};
    if (run > 0 && loops >= 0) {
        end.loop = loops - 1;
        r.position = Total(r);
    } else if (run > 0) {
        end.loop = r.started ? r.loop : 0;  // an endless tween ends its current loop
        r.position = r.delay + run * static_cast<double>(end.loop + 1);
    } else {
        r.position = Total(r);
    }
    Apply(r, end, true);
}

void TweenCore::Complete(TweenRecord& r) {
    if (r.killed || r.completed) return;
    if (r.applying) {
        r.pendingComplete = true;
        return;
    }
    Enter();
    r.applying = true;
    CompleteNow(r);
    r.applying = false;
    RunPending(r);
    Leave();
}

void TweenCore::Restart(TweenRecord& r, bool includeDelay) {
    if (r.killed) return;
    if (r.applying) {
        r.pendingRestart = true;
        r.pendingRestartDelay = includeDelay;
        return;
    }
    Enter();
    r.applying = true;
    Rewind(r);
    r.position = includeDelay ? 0.0 : r.delay;
    r.paused = false;
    r.applying = false;
    RunPending(r);
    Leave();
}

void TweenCore::Kill(TweenRecord& r, bool complete) {
    if (r.killed) return;
    Enter();
    if (complete && !r.completed) {
        if (r.applying) {
            r.pendingComplete = true;
            r.pendingKill = true;
            Leave();
            return;
        }
        Complete(r);
    }
    if (!r.killed) KillNow(r, true);
    Leave();
}

void TweenCore::KillNow(TweenRecord& r, bool fireCallbacks) {
    if (r.killed) return;
    r.killed = true;
    --live_;
    for (const SequenceElement& e : r.elements)
        if (TweenRecord* c = e.child != kNoRecord ? Slot(e.child) : nullptr; c && c->inUse) KillNow(*c, fireCallbacks);
    if (fireCallbacks) Fire(r.onKill);
    releaseQueue_.push_back(r.index);
}

int TweenCore::KillAll(const Tracked* target, bool complete) {
    if (!target) return 0;
    const LifeToken* token = target->Token().get();
    int count = 0;
    Enter();
    const size_t n = slots_.size();  // tweens made by the callbacks below are not touched
    for (size_t i = 0; i < n; ++i) {
        TweenRecord* r = Slot(static_cast<uint32_t>(i));
        if (!r || !r->inUse || r->killed || r->inert || r->target.get() != token) continue;
        ++count;
        if (r->parent == kNoRecord) {
            Kill(*r, complete);
            continue;
        }
        // Inside a sequence: it lets go of the target; the sequence runs on without it.
        if (complete && !r->completed && CheckAlive(*r)) Advance(*r, Total(*r), true);
        if (!r->inert) {
            r->inert = true;
            Fire(r->onKill);
        }
    }
    Leave();
    return count;
}

bool TweenCore::Orphaned(const TweenRecord& r) const {
    if ((r.guard && !r.guard->target) || (r.target && !r.target->target)) return true;
    if (!r.isSequence) return r.inert;
    bool anyTween = false;
    for (const SequenceElement& e : r.elements) {
        const TweenRecord* c = e.child != kNoRecord ? Slot(e.child) : nullptr;
        if (!c || !c->inUse || c->killed) continue;
        anyTween = true;
        if (!Orphaned(*c)) return false;
    }
    return anyTween;
}

int TweenCore::DropOrphans() {
    int count = 0;
    Enter();
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenRecord* r = Slot(static_cast<uint32_t>(i));
        if (!r || !r->inUse || r->killed || r->parent != kNoRecord || !Orphaned(*r)) continue;
        ++count;
        // Its callbacks were written for the objects that are gone: none of them is called.
        KillNow(*r, false);
    }
    Leave();
    return count;
}

int TweenCore::KillEverything(bool complete) {
    int count = 0;
    Enter();
    const size_t n = slots_.size();
    for (size_t i = 0; i < n; ++i) {
        TweenRecord* r = Slot(static_cast<uint32_t>(i));
        if (!r || !r->inUse || r->killed || r->parent != kNoRecord) continue;
        ++count;
        Kill(*r, complete);
    }
    Leave();
    return count;
}

void TweenCore::Add(TweenRecord& s, SequenceElement::Op op, const Tween* child, double time,
                    std::function<void()> fn) {
    if (HasStarted(s)) {
        TweenLog::Warning("tween: a sequence that has started takes nothing more; the tween runs on its own");
        return;
    }
    if (!std::isfinite(time) || time < 0) {
        TweenLog::Warning("tween: a time in a sequence must be 0 or more seconds; using 0");
        time = 0;
    }
    SequenceElement e;
    e.op = op;
    e.time = time;
    if (child) {
        TweenRecord* c = Find(TweenAccess::Id(*child));
        if (!c) {
            TweenLog::Warning("tween: the tween added to a sequence is not active; nothing was added");
            return;
        }
        for (TweenRecord* up = &s;; up = Slot(up->parent)) {
            if (up == c) {
                TweenLog::Warning("tween: a sequence can't contain itself; nothing was added");
                return;
            }
            if (!up || up->parent == kNoRecord) break;
        }
        if (c->parent != kNoRecord) {
            TweenLog::Warning("tween: the tween is in a sequence already; nothing was added");
            return;
        }
        if (c->started || c->position > 0) {
            TweenLog::Warning("tween: a tween that has started can't join a sequence; it runs on its own");
            return;
        }
        if (c->loops < 0) TweenLog::Warning("tween: an endless tween inside a sequence runs one loop");
        c->parent = s.index;
        e.child = c->index;
    } else if (op == SequenceElement::Op::Callback || op == SequenceElement::Op::InsertCallback) {
        if (!fn) {
            TweenLog::Warning("tween: an empty callback was not added to the sequence");
            return;
        }
        e.callback = std::move(fn);
    }
    s.elements.push_back(std::move(e));
}

}  // namespace engine
