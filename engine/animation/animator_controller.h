#pragma once
// Animator controllers: the parameters an animator offers the game, its states (each
// playing a clip) and the transitions between them. A data asset.
//
// Data: {"type": "AnimatorController",
//        "parameters": [{"name": "Move", "kind": "trigger"}, {"name": "CutGood", "kind": "bool"}],
//        "states": [{"name": "Idle", "clip": "models/knife/idle.json"},
//                   {"name": "Chop", "clip": "models/knife/chop.json", "speed": 1}],
//        "defaultState": "Idle",
//        "transitions": [
//          {"from": "Any", "to": "Chop", "conditions": [{"parameter": "Move", "kind": "trigger"}]},
//          {"from": "Chop", "to": "Idle", "exitTime": 1, "duration": 0.1}]}
//
// A transition fires when all its conditions hold and, with an exit time, once its state
// has played that fraction of its clip (a state without a clip counts as played through).
// "Any" transitions are tried first, then the current state's, each in file order; one
// transition fires per frame. A condition's kind is "trigger", "true" or "false".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace engine {

enum class AnimatorParameterKind { Trigger, Bool };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterKind kind = AnimatorParameterKind::Trigger;
    bool defaultValue = false;  // bools only: the value an animator starts with
};

struct AnimatorState {
    std::string name;
    AssetRef<AnimationClip> clip;  // may be empty: the state holds the pose it finds
    float speed = 1.0f;
};

enum class AnimatorConditionKind { Trigger, True, False };

struct AnimatorCondition {
    std::string parameter;
    AnimatorConditionKind kind = AnimatorConditionKind::Trigger;
};

struct AnimatorTransition {
    static constexpr const char* kAnyState = "Any";

    std::string from;  // a state name, or "Any"
    std::string to;
    std::vector<AnimatorCondition> conditions;
    std::optional<float> exitTime;  // a fraction of the clip, 0..; absent: conditions only
    float duration = 0;             // seconds of cross-fade
};

// The controller with names turned into indices, for animators to run every frame.
struct AnimatorGraph {
    struct Condition {
        int parameter;
        AnimatorConditionKind kind;
    };
    struct Transition {
        int from;  // -1: any state
        int to;
        std::vector<Condition> conditions;
        float exitTime;  // < 0: none
        float duration;
        bool usesTrigger;
    };
    int defaultState = -1;                // -1: the controller has no states
    std::vector<Transition> transitions;  // "Any" first, then in file order
};

class AnimatorController final : public Asset {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;  // empty: the first state
    std::vector<AnimatorTransition> transitions;

    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    // Every fault of the controller, one entry each: a repeated state or parameter name (once
    // per name, however often it repeats), a default state, transition end or condition
    // parameter that names nothing, a condition of the wrong kind for its parameter. Loading
    // from data refuses a controller that has any, naming every one.
    std::vector<AssetProblem> Problems() const override;
    AssetProblem CheckFields() const override;

    // Resolved on first use, which also logs each fault once, as
    // "file: transitions[1].to: no state named ...", and leaves the broken parts out.
    // Changes to the fields after that are not seen.
    const AnimatorGraph& graph() const;

    static void Reflect(TypeBuilder<AnimatorController>& b);

private:
    AnimatorGraph Resolve() const;
    mutable std::optional<AnimatorGraph> graph_;
};

template <>
struct FieldCodec<AnimatorParameter> {
    static std::string TypeName() { return "animator parameter"; }
    static Json Schema() {
        return RecordSchema({{"name", {{"type", "string"}, {"minLength", 1}}}, {"kind", {{"enum", Json::array({"trigger", "bool"})}}}, {"default", {{"type", "boolean"}}}},
                            {"name", "kind"});
    }
    static void Read(const Json& j, AnimatorParameter& v, LoadContext& ctx);
    static Json Write(const AnimatorParameter& v, const DumpContext& ctx);
};
template <>
struct FieldCodec<AnimatorState> {
    static std::string TypeName() { return "animator state"; }
    static Json Schema() {
        Json speed = FieldSchema<float>();
        speed["minimum"] = 0;
        return RecordSchema({{"name", {{"type", "string"}, {"minLength", 1}}}, {"clip", FieldSchema<AssetRef<AnimationClip>>()}, {"speed", speed}}, {"name"});
    }
    static void Read(const Json& j, AnimatorState& v, LoadContext& ctx);
    static Json Write(const AnimatorState& v, const DumpContext& ctx);
};
template <>
struct FieldCodec<AnimatorCondition> {
    static std::string TypeName() { return "animator condition"; }
    static Json Schema() {
        return RecordSchema({{"parameter", {{"type", "string"}, {"minLength", 1}}},
                             {"kind", {{"enum", Json::array({"trigger", "true", "false"})}}}},
                            {"parameter", "kind"});
    }
    static void Read(const Json& j, AnimatorCondition& v, LoadContext& ctx);
    static Json Write(const AnimatorCondition& v, const DumpContext& ctx);
};
template <>
struct FieldCodec<AnimatorTransition> {
    static std::string TypeName() { return "animator transition"; }
    static Json Schema() {
        const Json name{{"type", "string"}, {"minLength", 1}};
        const Json seconds{{"type", "number"}, {"minimum", 0}};
        return RecordSchema({{"from", name}, {"to", name}, {"conditions", FieldSchema<std::vector<AnimatorCondition>>()},
                             {"exitTime", seconds}, {"duration", seconds}},
                            {"from", "to"});
    }
    static void Read(const Json& j, AnimatorTransition& v, LoadContext& ctx);
    static Json Write(const AnimatorTransition& v, const DumpContext& ctx);
};

}  // namespace engine
