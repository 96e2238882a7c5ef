/*
 * Runs a controller's state machine on an object and writes the current state's clip onto the
 * objects below it. Each update binds the controller if it changed, takes at most one transition,
 * advances the clocks and samples. Setters bind through Ready before touching values_, while the
 * const readers can't bind and answer from the controller's defaults until that has happened.
 * EnterState resolves the tracks to objects once, and Sample reuses those bindings until the next
 * state.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
// Frame times summed over a clip land a hair short of its end; an exit time of 1 must
// still be reached in the frame the clip ends.
constexpr float kExitTimeTolerance = 1e-4f;

const char* KindName(AnimatorParameterKind k) { return k == AnimatorParameterKind::Trigger ? "trigger" : "bool"; }
}  // namespace

// Repeats are judged by key, not by text: Parameter passes the parameter's name, so a name that is
// both missing and later of the wrong kind is reported once.
void Animator::WarnOnce(std::string_view key, const std::string& text) const {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.emplace_back(key);
    Log::Warning("Animator on " + object().Path() + ": " + text);
}

void Animator::WarnOnce(const std::string& text) const { WarnOnce(text, text); }

int Animator::Parameter(std::string_view name, AnimatorParameterKind kind) const {
    const AnimatorController* c = controller.get();
    if (!c) {
        WarnOnce({}, "no controller, so parameter \"" + std::string(name) + "\" can't be used");
        return -1;
    }
    const int i = c->FindParameter(name);
    if (i < 0) {
        WarnOnce(name, "parameter \"" + std::string(name) + "\" does not exist");
        return -1;
    }
    if (c->parameters[i].kind != kind) {
        WarnOnce(name, "parameter \"" + std::string(name) + "\" is a " + KindName(c->parameters[i].kind) + ", not a " +
                           KindName(kind));
        return -1;
    }
    return i;
}

bool Animator::Ready() {
    const AnimatorController* c = controller.get();
    if (c != bound_) {
        // A new controller (also the first one): its parameters and its default state.
        bound_ = c;
        graph_ = c ? &c->graph() : nullptr;
        values_.assign(c ? c->parameters.size() : 0, 0);
        for (size_t i = 0; i < values_.size(); ++i)
            if (c->parameters[i].kind == AnimatorParameterKind::Bool) values_[i] = c->parameters[i].defaultValue;
        state_ = -1;
        // The bindings point into the old clip's tracks. EnterState would clear them too, but it
        // isn't reached when the new controller has no default state.
        bindings_.clear();
        if (graph_ && graph_->defaultState >= 0) EnterState(graph_->defaultState, 0);
    }
    return bound_ && state_ >= 0;
}

void Animator::SetTrigger(std::string_view name) {
    // Binding has to come first: Ready refills values_ for a new controller, so a trigger set
    // before that would be lost.
    Ready();
    if (const int i = Parameter(name, AnimatorParameterKind::Trigger); i >= 0) values_[i] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
    Ready();
    if (const int i = Parameter(name, AnimatorParameterKind::Trigger); i >= 0) values_[i] = 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    Ready();
    if (const int i = Parameter(name, AnimatorParameterKind::Bool); i >= 0) values_[i] = value;
}

bool Animator::Value(std::string_view name, AnimatorParameterKind kind) const {
    const int i = Parameter(name, kind);
    if (i < 0) return false;
    // values_ still belongs to the previously bound controller here, so its indices don't fit. The
    // answer is what Ready would set: a bool's default, and false for a trigger.
    if (controller.get() != bound_) return kind == AnimatorParameterKind::Bool && controller->parameters[i].defaultValue;
    return values_[i] != 0;
}

bool Animator::GetBool(std::string_view name) const { return Value(name, AnimatorParameterKind::Bool); }
bool Animator::IsTriggerSet(std::string_view name) const { return Value(name, AnimatorParameterKind::Trigger); }

const std::string& Animator::currentStateName() const {
    static const std::string kNone;
    const AnimatorController* c = controller.get();
    if (!c) return kNone;
    const int s = c == bound_ ? state_ : c->graph().defaultState;
    return s < 0 ? kNone : c->states[s].name;
}

float Animator::normalizedTime() const {
    if (!bound_ || state_ < 0) return 0;
    const AnimationClip* clip = bound_->states[state_].clip.get();
    // Without a playable clip the state counts as finished, so an exit time of 1 doesn't wait
    // forever.
    if (!clip || clip->length <= 0) return 1;
    // Not wrapped for looping clips: 0.75 s into a 0.5 s clip gives 1.5.
    return stateTime_ / clip->length;
}

bool Animator::TakeTransition() {
    for (const AnimatorGraph::Transition& t : graph_->transitions) {
        if (t.from >= 0 && t.from != state_) continue;
        // A negative from matches whatever state is current. Without this check, such a transition
        // on a bool would restart its own target every frame while the bool holds.
        if (t.from < 0 && t.to == state_ && !t.usesTrigger) continue;
        if (t.exitTime >= 0 && normalizedTime() + kExitTimeTolerance < t.exitTime) continue;
        bool hold = true;
        for (const AnimatorGraph::Condition& c : t.conditions)
            hold = hold && (c.kind == AnimatorConditionKind::False ? values_[c.parameter] == 0 : values_[c.parameter] != 0);
        if (!hold) continue;
        // Triggers are used up only once the whole transition is accepted; one that fails another
        // condition stays set for later frames.
        for (const AnimatorGraph::Condition& c : t.conditions)
            if (c.kind == AnimatorConditionKind::Trigger) values_[c.parameter] = 0;
        EnterState(t.to, t.duration);
        return true;
    }
    return false;
}

void Animator::EnterState(int state, float fadeSeconds) {
    state_ = state;
    stateTime_ = 0;
    fadeDuration_ = fadeSeconds;
    fadeElapsed_ = 0;
    bindings_.clear();  // keeps its storage: state changes don't allocate once warmed up
    const AnimationClip* clip = bound_->states[state].clip.get();
    if (!clip) return;
    for (const AnimationTrack& track : clip->tracks) {
        Object* target = track.path.empty() ? &object() : object().Find(track.path);
        if (!target) {
            WarnOnce("clip " + (clip->path.empty() ? clip->name : clip->path) + " animates \"" + track.path +
                     "\", which is not below it");
            continue;
        }
        // The start values are read from the object as it stands, so a fade that interrupts
        // another begins at the half-blended pose. The track is kept by address, so the clip's
        // track list must not be changed while it is bound.
        bindings_.push_back({Handle<Object>(target), &track, ReadAnimatedValue(*target, track.property),
                             target->transform().localRotation});
    }
}

void Animator::Sample() {
    const AnimationClip* clip = bound_->states[state_].clip.get();
    if (!clip) return;
    const float t = clip->ClipTime(stateTime_);
    // With a 0.2 s fade, 0.05 s in gives a weight of 0.25; no fade means full weight at once.
    const float w = fadeDuration_ > 0 ? std::min(1.0f, fadeElapsed_ / fadeDuration_) : 1.0f;
    for (const Binding& b : bindings_) {
        Object* o = b.target.get();
        if (!o) continue;
        const AnimatedProperty p = b.track->property;
        Vec3 v = b.track->Evaluate(t);
        if (w < 1.0f && p == AnimatedProperty::LocalEulerAngles) {
            // Turns blend as quaternions because mixing angles can go the long way round: halfway
            // from 350 to 10 degrees would be 180, not 0.
            o->transform().localRotation = glm::slerp(b.fromTurn, EulerToQuat(v), w);
            continue;
        }
        if (w < 1.0f && p != AnimatedProperty::Active) v = b.from + (v - b.from) * w;
        WriteAnimatedValue(*o, p, v);
    }
}

void Animator::OnUpdate() {
    if (!Ready()) return;
    // Tested before the clocks move, so exit times see the time reached last frame, and a state
    // entered now already advances by this frame's dt.
    TakeTransition();
    const float dt = Time::deltaTime();
    stateTime_ += dt * bound_->states[state_].speed;
    // The fade runs on plain frame time: at speed 2 a 0.02 s frame moves the clip 0.04 s but the
    // fade 0.02 s.
    if (fadeDuration_ > 0) fadeElapsed_ += dt;
    Sample();
}

void Animator::Reflect(TypeBuilder<Animator>& b) { b.Field("controller", &Animator::controller); }

}  // namespace engine
