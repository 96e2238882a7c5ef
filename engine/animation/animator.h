#pragma once
// Animators play the states of their controller on the objects below their own object.
// The game only sets parameters: triggers (set until a transition uses them) and bools.
//
// Each frame, in the per-frame update phase:
//   1. at most one transition is taken (see animator_controller.h); it consumes the
//      triggers its conditions name, other triggers stay set;
//   2. the state's time advances by the frame time × the state's speed;
//   3. the state's clip is written onto the target transforms. During a cross-fade each
//      animated value blends from what it was when the transition began.
// A transition from "Any" to the state the animator is already in is taken only when it
// uses a trigger (the trigger restarts the state); a bool that stays true does not
// restart it every frame.
//
// An unknown parameter name, or one of the other kind, is warned about once per animator
// and name. State and parameters are kept while the animator is disabled.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class Object;

class Animator final : public Component {
public:
    AssetRef<AnimatorController> controller;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    bool IsTriggerSet(std::string_view name) const;

    // "" without a controller or states.
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    // Seconds the current state has played (scaled by its speed).
    float stateTime() const { return stateTime_; }
    // stateTime over the clip's length (not wrapped for looping clips); 1 for a state without a clip.
    float normalizedTime() const;
    bool IsInTransition() const { return fadeDuration_ > 0 && fadeElapsed_ < fadeDuration_; }

    static void Reflect(TypeBuilder<Animator>& b);

protected:
    void OnUpdate() override;

private:
    struct Binding {
        Handle<Object> target;
        const AnimationTrack* track;
        Vec3 from;      // the value when the current cross-fade began
        Quat fromTurn;  // the same for rotations, which blend as rotations, not as angles
    };

    // Readies parameters and the default state for the current controller; false when
    // there is nothing to play.
    bool Ready();
    // The index of a parameter of that kind, or -1 after a warning.
    int Parameter(std::string_view name, AnimatorParameterKind kind) const;
    // Reads a parameter's current value (the controller's default before the first frame).
    bool Value(std::string_view name, AnimatorParameterKind kind) const;
    void WarnOnce(std::string_view key, const std::string& text) const;
    void WarnOnce(const std::string& text) const;
    bool TakeTransition();
    void EnterState(int state, float fadeSeconds);
    void Sample();

    const AnimatorController* bound_ = nullptr;
    const AnimatorGraph* graph_ = nullptr;
    std::vector<uint8_t> values_;  // per parameter: bool value or trigger set
    int state_ = -1;
    float stateTime_ = 0;
    float fadeDuration_ = 0;
    float fadeElapsed_ = 0;
    std::vector<Binding> bindings_;
    // Warnings are a diagnostic side channel: reading a parameter may still warn.
    mutable std::vector<std::string> warned_;
};

}  // namespace engine
