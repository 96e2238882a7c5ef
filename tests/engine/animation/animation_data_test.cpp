// Clips and controllers as the asset loader reads them: fields through the type registry.
#include <gtest/gtest.h>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_types.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_test_support.h"

using namespace engine;

namespace {

class AnimationData : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAnimationTypes();
        chop.path = "models/knife/chop.json";
        ctx.Add(chop.path, &chop);
    }
    // "" when the document reads; else "where: what".
    template <class T>
    std::string Read(const char* type, const char* json, T& asset) {
        try {
            render_test::ReadFields(*TypeRegistry::Global().Find(type), BasePointer(static_cast<Asset*>(&asset)),
                                    Json::parse(json), ctx);
        } catch (const FieldError& e) {
            return e.where + ": " + e.what();
        }
        return {};
    }

    AnimationClip chop;
    render_test::TableLoadContext ctx;
};

TEST_F(AnimationData, AClipReadsItsTracksAndKeys) {
    AnimationClip clip;
    ASSERT_EQ(Read("AnimationClip", R"({"length": 0.5, "loop": true, "tracks": [
        {"path": "Blade", "property": "localPosition", "keys": [{"t": 0, "value": [0, 0, 0]}, {"t": 0.5, "value": [0, -1, 0]}]},
        {"property": "active", "keys": [{"t": 0, "value": false}, {"t": 0.2, "value": true}]}]})",
                   clip),
              "");
    EXPECT_FLOAT_EQ(clip.length, 0.5f);
    EXPECT_TRUE(clip.loop);
    ASSERT_EQ(clip.tracks.size(), 2u);
    EXPECT_EQ(clip.tracks[0].Evaluate(0.25f), Vec3(0, -0.5f, 0));
    EXPECT_EQ(clip.tracks[1].path, "");
    EXPECT_EQ(clip.tracks[1].property, AnimatedProperty::Active);
    EXPECT_EQ(clip.tracks[1].Evaluate(0.1f).x, 0.0f);
    EXPECT_EQ(clip.tracks[1].Evaluate(0.3f).x, 1.0f);
    EXPECT_FLOAT_EQ(clip.ClipTime(0.7f), 0.2f);

    // A dump reads back to the same clip.
    const Json dumped = DumpFields(*TypeRegistry::Global().Find("AnimationClip"), BasePointer(static_cast<Asset*>(&clip)),
                                   DumpContext());
    AnimationClip again;
    ASSERT_EQ(Read("AnimationClip", dumped.dump().c_str(), again), "");
    ASSERT_EQ(again.tracks.size(), 2u);
    EXPECT_EQ(again.tracks[1].keys[1].value.x, 1.0f);
    EXPECT_EQ(again.tracks[0].keys[1].value, Vec3(0, -1, 0));
}

TEST_F(AnimationData, BadTracksSayWhere) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"tracks": [{"property": "position", "keys": [{"t": 0, "value": [0, 0, 0]}]}]})",
         "tracks[0].property: expected \"localPosition\", \"localEulerAngles\", \"localScale\" or \"active\""},
        {R"({"tracks": [{"property": "localScale", "keys": []}]})",
         "tracks[0].keys: expected a list of at least one key"},
        {R"({"tracks": [{"property": "localScale", "keys": [{"t": 0, "value": [1, 1, 1]}, {"t": 1, "value": true}]}]})",
         "tracks[0].keys[1].value: expected a vector [3 numbers], found true/false"},
        {R"({"tracks": [{"property": "active", "keys": [{"t": 0, "value": 1}]}]})",
         "tracks[0].keys[0].value: expected true or false, found an integer"},
        {R"({"tracks": [{"property": "localScale", "keys": [{"t": 1, "value": [1, 1, 1]}, {"t": 0.5, "value": [1, 1, 1]}]}]})",
         "tracks[0].keys[1].t: keys must be in time order"},
        {R"({"tracks": [{"property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
         "tracks[0].keys[0].time: unknown key \"time\""},
    };
    for (const Case& c : cases) {
        AnimationClip clip;
        EXPECT_EQ(Read("AnimationClip", c.json, clip), c.error) << c.json;
    }
}

TEST_F(AnimationData, AControllerReadsItsGraph) {
    AnimatorController ac;
    ASSERT_EQ(Read("AnimatorController", R"({
        "parameters": [{"name": "Move", "kind": "trigger"}, {"name": "CutGood", "kind": "bool", "default": true}],
        "states": [{"name": "Idle"}, {"name": "Chop", "clip": "models/knife/chop.json", "speed": 2}],
        "defaultState": "Idle",
        "transitions": [
          {"from": "Chop", "to": "Idle", "exitTime": 1, "duration": 0.1},
          {"from": "Any", "to": "Chop", "conditions": [{"parameter": "Move", "kind": "trigger"}]}]})",
                   ac),
              "");
    ASSERT_EQ(ac.states.size(), 2u);
    EXPECT_EQ(ac.states[1].clip.get(), &chop);
    EXPECT_FLOAT_EQ(ac.states[1].speed, 2);
    EXPECT_TRUE(ac.parameters[1].defaultValue);
    ASSERT_TRUE(ac.transitions[0].exitTime.has_value());
    EXPECT_FALSE(ac.transitions[1].exitTime.has_value());

    const AnimatorGraph& g = ac.graph();
    EXPECT_EQ(g.defaultState, 0);
    ASSERT_EQ(g.transitions.size(), 2u);
    EXPECT_EQ(g.transitions[0].from, -1) << "\"Any\" transitions are tried first";
    EXPECT_TRUE(g.transitions[0].usesTrigger);
    EXPECT_EQ(g.transitions[1].from, 1);
    EXPECT_FLOAT_EQ(g.transitions[1].exitTime, 1);
}

TEST_F(AnimationData, BadControllerRecordsSayWhere) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"parameters": [{"name": "Move", "kind": "Trigger"}]})",
         "parameters[0].kind: expected \"trigger\" or \"bool\""},
        {R"({"parameters": [{"name": "Move", "kind": "trigger", "default": true}]})",
         "parameters[0].default: a trigger has no default; only bools do"},
        {R"({"states": [{"clip": "models/knife/chop.json"}]})", "states[0].name: required, but missing"},
        {R"({"states": [{"name": "Chop", "clip": "models/knife/missing.json"}]})",
         "states[0].clip: no file models/knife/missing.json"},
        {R"({"transitions": [{"from": "Idle", "to": "Chop"}]})",
         "transitions[0]: a transition needs conditions or an exit time"},
        {R"({"transitions": [{"from": "Idle", "to": "Chop", "conditions": [{"parameter": "Move", "kind": "yes"}]}]})",
         "transitions[0].conditions[0].kind: expected \"trigger\", \"true\" or \"false\""},
        {R"({"transitions": [{"from": "Idle", "to": "Any", "exitTime": 1}]})",
         "transitions[0].to: a transition goes to a state, not to \"Any\""},
        {R"({"transitions": [{"from": "Idle", "to": "Chop", "exitTime": -1}]})",
         "transitions[0].exitTime: must not be negative"},
    };
    for (const Case& c : cases) {
        AnimatorController ac;
        EXPECT_EQ(Read("AnimatorController", c.json, ac), c.error) << c.json;
    }
}

TEST_F(AnimationData, BrokenReferencesAreReportedOnceAndLeftOut) {
    AnimatorController ac;
    ac.path = "models/knife/knife_controller.json";
    ASSERT_EQ(Read("AnimatorController", R"({
        "parameters": [{"name": "Move", "kind": "trigger"}, {"name": "Cut", "kind": "bool"}],
        "states": [{"name": "Idle"}, {"name": "Chop"}],
        "defaultState": "Sleep",
        "transitions": [
          {"from": "Any", "to": "Chopp", "conditions": [{"parameter": "Move", "kind": "trigger"}]},
          {"from": "Idel", "to": "Chop", "exitTime": 1},
          {"from": "Idle", "to": "Chop", "conditions": [{"parameter": "Cut", "kind": "trigger"}]},
          {"from": "Idle", "to": "Chop", "conditions": [{"parameter": "Jump", "kind": "true"}]},
          {"from": "Chop", "to": "Idle", "exitTime": 1}]})",
                   ac),
              "");
    const auto problems = ac.Problems();
    ASSERT_EQ(problems.size(), 5u);
    EXPECT_EQ(ac.CheckFields().where, "defaultState") << "the loader refuses the controller with its first fault";
    LogCapture log;
    const AnimatorGraph& g = ac.graph();
    ac.graph();
    const std::string file = "models/knife/knife_controller.json: ";
    EXPECT_TRUE(log.Contains(file + "defaultState: no state named \"Sleep\"; starting in \"Idle\""));
    EXPECT_TRUE(log.Contains(file + "transitions[0].to: no state named \"Chopp\""));
    EXPECT_TRUE(log.Contains(file + "transitions[1].from: no state named \"Idel\""));
    EXPECT_TRUE(log.Contains(file + "transitions[2].conditions[0].parameter: \"Cut\" is a bool; use \"true\" or \"false\""));
    EXPECT_TRUE(log.Contains(file + "transitions[3].conditions[0].parameter: no parameter named \"Jump\""));
    EXPECT_EQ(log.Lines().size(), 5u) << "reported once, however often the graph is asked for";
    EXPECT_EQ(g.defaultState, 0);
    ASSERT_EQ(g.transitions.size(), 1u);
    EXPECT_EQ(g.transitions[0].from, 1);
}

TEST_F(AnimationData, ARepeatedNameIsOneFaultHoweverOftenItRepeats) {
    AnimatorController ac;
    for (int i = 0; i < 2000; ++i) ac.parameters.push_back({"Move", AnimatorParameterKind::Trigger, false});
    ac.states = {{"Idle", {}, 1.0f}, {"Idle", {}, 1.0f}, {"Idle", {}, 1.0f}};
    ac.parameters.push_back({"Cut", AnimatorParameterKind::Trigger, false});
    ac.parameters.push_back({"Cut", AnimatorParameterKind::Bool, false});
    const auto problems = ac.Problems();
    ASSERT_EQ(problems.size(), 3u) << "one per repeated name";
    EXPECT_EQ(problems[0].where, "states[1].name");
    EXPECT_EQ(problems[0].what, "a second state named \"Idle\" (3 in all)");
    EXPECT_EQ(problems[1].where, "parameters[1].name");
    EXPECT_EQ(problems[1].what, "a second parameter named \"Move\" (2000 in all)");
    EXPECT_EQ(problems[2].where, "parameters[2001].name");
    EXPECT_EQ(problems[2].what, "a second parameter named \"Cut\"");
}

TEST(AnimationTypes, AreRegistered) {
    RegisterAnimationTypes();
    RegisterAnimationTypes();
    EXPECT_NE(TypeRegistry::Global().Find("Animator"), nullptr);
    EXPECT_NE(TypeRegistry::Global().Find("Animator")->FindField("controller"), nullptr);
    EXPECT_NE(TypeRegistry::Global().Find("AnimationClip"), nullptr);
    EXPECT_NE(TypeRegistry::Global().Find("AnimatorController"), nullptr);
}

}  // namespace
