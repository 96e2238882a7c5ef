/*
 * Turns an animator controller, whose states, parameters and transitions refer to one another by
 * name, into an index-based graph, and converts its records to and from JSON. The FieldCodec
 * readers check what a single record can show, such as empty names or negative times, while
 * Problems checks the names that link the records. The first call of graph() runs Resolve, which
 * logs what Problems finds, leaves out transitions that cannot be resolved and replaces names by
 * indices. The result is kept in graph_ and handed out by reference from then on.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/render/record_codec.h"
#include "engine/core/data_file.h"

namespace engine {

// A linear search in which the first match wins, so with a repeated name the later parameter
// cannot be reached by name. Problems keeps the first index too, so both judge a condition against
// the same parameter.
int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Returns the first state of that name, or -1. Resolve relies on the -1 to drop transitions and to
// fall back on the default state.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Resolves lazily and caches. Changes made to the states, parameters or transitions after the
// first call do not show in the graph this returns, so a controller built by code has to be
// complete before then.
const AnimatorGraph& AnimatorController::graph() const {
    if (!graph_) graph_ = Resolve();
    return *graph_;
}

// Collects the faults without changing anything, in a fixed order: repeated states, repeated
// parameters, the default state, then the transitions in list order. CheckFields passes on the
// first entry, so this order decides which fault it reports.
std::vector<AssetProblem> AnimatorController::Problems() const {
    std::vector<AssetProblem> out;
    auto report = [&](std::string where, std::string what) { out.push_back({std::move(where), std::move(what)}); };
    // A repeated name is one fault, named where it first repeats, however often it repeats.
    std::map<std::string_view, int> stateAt, parameterAt;
    // Fills `at` with the first index of each name and reports the repeats. For states named A, B,
    // A, A the insert fails at 2 and 3, giving one report at states[2].name that ends in "(3 in
    // all)".
    auto repeats = [&](const auto& list, std::map<std::string_view, int>& at, const char* key, const char* noun) {
        struct Repeat {
            size_t first;  // the first repetition
            size_t count;  // of the name in all
        };
        std::map<std::string_view, Repeat> repeated;
        // The map sorts by name; this list keeps the repeats in the order they were met, so
        // reports follow the data.
        std::vector<std::string_view> order;
        for (size_t i = 0; i < list.size(); ++i) {
            if (at.emplace(list[i].name, static_cast<int>(i)).second) continue;
            // Starts at 1 for the occurrence already in `at`; the increment below adds the present
            // one, so a name met twice counts 2.
            auto [it, fresh] = repeated.try_emplace(list[i].name, Repeat{i, 1});
            if (fresh) order.push_back(list[i].name);
            ++it->second.count;
        }
        for (std::string_view name : order) {
            const Repeat& r = repeated[name];
            std::string what = "a second " + std::string(noun) + " named " + QuoteName(name);
            if (r.count > 2) what += " (" + std::to_string(r.count) + " in all)";
            report(std::string(key) + "[" + std::to_string(r.first) + "].name", std::move(what));
        }
    };
    repeats(states, stateAt, "states", "state");
    repeats(parameters, parameterAt, "parameters", "parameter");
    // Without states there is nothing to start in, and the message's states[0] would not exist, so
    // an unknown default is reported only when the list has entries.
    if (!states.empty() && !defaultState.empty() && !stateAt.count(defaultState))
        report("defaultState", "no state named " + QuoteName(defaultState) + "; starting in " + QuoteName(states[0].name));
    for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        const std::string at = "transitions[" + std::to_string(i) + "]";
        if (t.from != AnimatorTransition::kAnyState && !stateAt.count(t.from))
            report(at + ".from", "no state named " + QuoteName(t.from));
        if (!stateAt.count(t.to)) report(at + ".to", "no state named " + QuoteName(t.to));
        for (size_t c = 0; c < t.conditions.size(); ++c) {
            const AnimatorCondition& cond = t.conditions[c];
            const std::string cat = at + ".conditions[" + std::to_string(c) + "].parameter";
            const auto p = parameterAt.find(cond.parameter);
            if (p == parameterAt.end()) {
                report(cat, "no parameter named " + QuoteName(cond.parameter));
                continue;
            }
            const bool wantsTrigger = cond.kind == AnimatorConditionKind::Trigger;
            // True and False conditions both need a bool, so a single comparison of "is a trigger"
            // on either side finds a mismatch in both directions.
            if (wantsTrigger != (parameters[p->second].kind == AnimatorParameterKind::Trigger))
                report(cat, QuoteName(cond.parameter) + " is a " +
                                (wantsTrigger ? "bool; use \"true\" or \"false\"" : "trigger; use \"trigger\""));
        }
    }
    return out;
}

// An AssetProblem with its default values means no fault was found.
AssetProblem AnimatorController::CheckFields() const {
    std::vector<AssetProblem> all = Problems();
    return all.empty() ? AssetProblem{} : std::move(all.front());
}

AnimatorGraph AnimatorController::Resolve() const {
    // A controller read from data was checked when it loaded; one made by code is checked here,
    // once, and its broken parts are left out.
    const std::string file = path.empty() ? (name.empty() ? std::string("animator controller") : name) : path;
    for (const AssetProblem& p : Problems()) Log::Error(file + ": " + p.where + ": " + p.what);

    AnimatorGraph g;
    // An empty or unknown default name falls back to state 0, the same state that the report in
    // Problems names.
    if (!states.empty()) {
        const int s = defaultState.empty() ? 0 : FindState(defaultState);
        g.defaultState = s < 0 ? 0 : s;
    }
    // Kept apart so that transitions from any state end up ahead of those from a particular state,
    // with list order preserved inside both groups. A list of own1, any1, own2 becomes any1, own1,
    // own2.
    std::vector<AnimatorGraph::Transition> any, own;
    for (const AnimatorTransition& t : transitions) {
        AnimatorGraph::Transition r{};
        // -1 stands both for "from any state" and for a name that was not found; the check of
        // t.from in `ok` below tells the two apart.
        r.from = t.from == AnimatorTransition::kAnyState ? -1 : FindState(t.from);
        r.to = FindState(t.to);
        // -1 marks a transition without an exit time. The reader refuses negative exit times, so a
        // loaded value cannot be mistaken for it.
        r.exitTime = t.exitTime ? *t.exitTime : -1.0f;
        r.duration = t.duration;
        r.usesTrigger = false;
        bool ok = (t.from == AnimatorTransition::kAnyState || r.from >= 0) && r.to >= 0;
        for (const AnimatorCondition& cond : t.conditions) {
            const int p = FindParameter(cond.parameter);
            const bool wantsTrigger = cond.kind == AnimatorConditionKind::Trigger;
            // The test for p < 0 has to come first, as it guards the index into parameters. One
            // unusable condition drops the whole transition: leaving out just that condition would
            // let the transition fire more easily than its data says.
            if (p < 0 || wantsTrigger != (parameters[p].kind == AnimatorParameterKind::Trigger)) {
                ok = false;
                continue;
            }
            r.conditions.push_back({p, cond.kind});
            r.usesTrigger |= wantsTrigger;
        }
        if (ok) (r.from < 0 ? any : own).push_back(std::move(r));
    }
    g.transitions = std::move(any);
    g.transitions.insert(g.transitions.end(), own.begin(), own.end());
    return g;
}

// These keys are also the ones Problems builds its locations from, as in "transitions[0].to", so
// renaming one means changing both.
void AnimatorController::Reflect(TypeBuilder<AnimatorController>& b) {
    b.Field("parameters", &AnimatorController::parameters)
        .Field("states", &AnimatorController::states)
        .Field("defaultState", &AnimatorController::defaultState)
        .Field("transitions", &AnimatorController::transitions)
        .Menu("Create/Animator Controller", "New Animator Controller");
}

// ---------------------------------------------------------------- data

namespace {
// An empty name is refused here because elsewhere empty has a meaning of its own: an empty
// defaultState selects the first state.
void ReadName(const Json& j, const char* key, std::string& out, LoadContext& ctx) {
    ReadMember(j, key, out, ctx);
    if (out.empty()) MemberError(key, "must not be empty");
}
}  // namespace

void FieldCodec<AnimatorParameter>::Read(const Json& j, AnimatorParameter& v, LoadContext& ctx) {
    RequireRecord(j, {"name", "kind", "default"});
    AnimatorParameter p;
    ReadName(j, "name", p.name, ctx);
    std::string kind;
    ReadMember(j, "kind", kind, ctx);
    if (kind == "trigger")
        p.kind = AnimatorParameterKind::Trigger;
    else if (kind == "bool")
        p.kind = AnimatorParameterKind::Bool;
    else
        MemberError("kind", "expected \"trigger\" or \"bool\"");
    // The presence of the key is what counts, so a trigger with "default": false is refused as
    // well.
    if (ReadMember(j, "default", p.defaultValue, ctx, false) && p.kind == AnimatorParameterKind::Trigger)
        MemberError("default", "a trigger has no default; only bools do");
    v = std::move(p);
}

Json FieldCodec<AnimatorParameter>::Write(const AnimatorParameter& v, const DumpContext&) {
    Json j{{"name", v.name}, {"kind", v.kind == AnimatorParameterKind::Trigger ? "trigger" : "bool"}};
    // Left out for triggers, since Read would refuse the record on the way back in.
    if (v.kind == AnimatorParameterKind::Bool) j["default"] = v.defaultValue;
    return j;
}

void FieldCodec<AnimatorState>::Read(const Json& j, AnimatorState& v, LoadContext& ctx) {
    RequireRecord(j, {"name", "clip", "speed"});
    AnimatorState s;
    ReadName(j, "name", s.name, ctx);
    ReadMember(j, "clip", s.clip, ctx, false);
    ReadMember(j, "speed", s.speed, ctx, false);
    // Zero is accepted: the state's time then stands still, as it advances by the frame time
    // multiplied by the speed.
    if (s.speed < 0) MemberError("speed", "must not be negative");
    v = std::move(s);
}

Json FieldCodec<AnimatorState>::Write(const AnimatorState& v, const DumpContext& ctx) {
    return Json{{"name", v.name},
                {"clip", FieldCodec<AssetRef<AnimationClip>>::Write(v.clip, ctx)},
                {"speed", FieldCodec<float>::Write(v.speed, ctx)}};
}

void FieldCodec<AnimatorCondition>::Read(const Json& j, AnimatorCondition& v, LoadContext& ctx) {
    RequireRecord(j, {"parameter", "kind"});
    AnimatorCondition c;
    ReadName(j, "parameter", c.parameter, ctx);
    std::string kind;
    ReadMember(j, "kind", kind, ctx);
    if (kind == "trigger")
        c.kind = AnimatorConditionKind::Trigger;
    else if (kind == "true")
        c.kind = AnimatorConditionKind::True;
    else if (kind == "false")
        c.kind = AnimatorConditionKind::False;
    else
        MemberError("kind", "expected \"trigger\", \"true\" or \"false\"");
    v = std::move(c);
}

Json FieldCodec<AnimatorCondition>::Write(const AnimatorCondition& v, const DumpContext&) {
    const char* kind = v.kind == AnimatorConditionKind::Trigger ? "trigger"
                       : v.kind == AnimatorConditionKind::True  ? "true"
                                                                : "false";
    return Json{{"parameter", v.parameter}, {"kind", kind}};
}

void FieldCodec<AnimatorTransition>::Read(const Json& j, AnimatorTransition& v, LoadContext& ctx) {
    RequireRecord(j, {"from", "to", "conditions", "exitTime", "duration"});
    AnimatorTransition t;
    ReadName(j, "from", t.from, ctx);
    ReadName(j, "to", t.to, ctx);
    // "Any" is a valid source but not a target, as it names no single state to enter.
    if (t.to == AnimatorTransition::kAnyState) MemberError("to", "a transition goes to a state, not to \"Any\"");
    ReadMember(j, "conditions", t.conditions, ctx, false);
    float exitTime = 0;
    // An exit time of 0 differs from having none: it sets the optional, and so is enough for a
    // transition without conditions to pass the check below.
    if (ReadMember(j, "exitTime", exitTime, ctx, false)) {
        if (exitTime < 0) MemberError("exitTime", "must not be negative");
        t.exitTime = exitTime;
    }
    ReadMember(j, "duration", t.duration, ctx, false);
    if (t.duration < 0) MemberError("duration", "must not be negative");
    // It would fire in every frame.
    if (t.conditions.empty() && !t.exitTime) throw FieldError("a transition needs conditions or an exit time");
    // The record is built in a local and handed over here, after the checks, so a refused
    // transition leaves v as it was.
    v = std::move(t);
}

Json FieldCodec<AnimatorTransition>::Write(const AnimatorTransition& v, const DumpContext& ctx) {
    Json j{{"from", v.from},
           {"to", v.to},
           {"conditions", FieldCodec<std::vector<AnimatorCondition>>::Write(v.conditions, ctx)},
           {"duration", FieldCodec<float>::Write(v.duration, ctx)}};
    // Written only when set; a 0 in its place would be read back as a real exit time.
    if (v.exitTime) j["exitTime"] = FieldCodec<float>::Write(*v.exitTime, ctx);
    return j;
}

}  // namespace engine
