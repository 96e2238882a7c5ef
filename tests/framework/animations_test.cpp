// Declarative UI animation sequences: which tween each step becomes, when it starts, how
// restart, incremental, click and scripted steps behave, and how bad step data is reported.
// Elements are built as prototypes whose fields are read from JSON, as scene files do, then
// copied into the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "framework/animations/animation_settings_object.h"
#include "framework/animations/tween_append_sequence.h"

using engine::Json;
using engine::Vec3;
using Kobu::Animations::AnimationSettingsObject;
using Kobu::Animations::TweenAppendSequence;

namespace {

constexpr float kDt = 1.0f / 32.0f;  // exact in binary: step times land on frame boundaries

class Assets final : public engine::LoadContext {
public:
    std::map<std::string, const engine::Asset*, std::less<>> byPath;
    engine::Object* FindObject(std::string_view) override { return nullptr; }
    const engine::Asset* LoadAsset(std::string_view path, std::type_index) override {
        auto it = byPath.find(path);
        if (it == byPath.end()) throw engine::FieldError("no such file");
        return it->second;
    }
};

template <class T>
void ReadFields(T& target, const Json& fields, engine::LoadContext& ctx) {
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find<T>();
    ASSERT_NE(type, nullptr);
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const engine::FieldInfo* f = type->FindField(it.key());
        ASSERT_NE(f, nullptr) << it.key();
        f->read(engine::BasePointer(&target), it.value(), ctx);
    }
}

// A step as scene data writes it.
Json Step(int type, Vec3 change, float duration, float delay = 0, int ease = 1) {
    return Json{{"animType", type},
                {"Ease", ease},
                {"changeVector", {change.x, change.y, change.z}},
                {"duration", duration},
                {"delay", delay}};
}
Json Group(std::vector<Json> steps, Vec3 startScale = Vec3(0.0f)) {
    return Json{{"animationsSimultanious", steps}, {"startScale", {startScale.x, startScale.y, startScale.z}}};
}

class AnimationSteps : public ::testing::Test {
protected:
    AnimationSteps() {
        engine::RegisterUiTypes();
        auto& r = engine::TypeRegistry::Global();
        r.Component<TweenAppendSequence>("TweenAppendSequence");
        r.Asset<AnimationSettingsObject>("AnimationSettingsObject");
    }

    struct Options {
        bool ui = false;
        Vec3 position{0.0f};
        engine::Vec2 anchored{0.0f};
        Vec3 scale{1.0f};
        bool active = true;
    };

    // An element with the given component fields, copied into the scene.
    TweenAppendSequence* Make(const Json& fields, const Options& o) {
        auto proto = std::make_unique<engine::Object>("Element");
        proto->transform().localPosition = o.position;
        proto->transform().localScale = o.scale;
        if (o.ui) {
            auto* rt = proto->AddComponent<engine::RectTransform>();
            rt->anchoredPosition = o.anchored;
            proto->AddComponent<engine::Image>();
        }
        auto* c = proto->AddComponent<TweenAppendSequence>();
        ReadFields(*c, fields, assets);
        proto->SetActive(o.active);
        engine::Object* copy = engine.Instantiate(*proto);
        protos.push_back(std::move(proto));
        return copy->GetComponent<TweenAppendSequence>();
    }
    TweenAppendSequence* Make(const Json& fields) { return Make(fields, Options{}); }

    // Runs frames for `seconds`, calling `each` after every frame.
    void Run(float seconds, const std::function<void()>& each = {}) {
        const int n = static_cast<int>(std::lround(seconds / kDt));
        for (int i = 0; i < n; ++i) {
            engine.Frame(kDt);
            if (each) each();
        }
    }

    engine::Engine engine;
    engine::TweenSystem tweens;
    Assets assets;
    std::vector<std::unique_ptr<engine::Object>> protos;
};

float Z(const engine::Transform& t) { return t.localEulerAngles().z; }

}  // namespace

TEST_F(AnimationSteps, StepsStartTogetherAtTheFrameAfterEnablingAndTheirDelaysOrderThem) {
    // Two groups, no delay, and a delayed step: the first two move at once, the third waits.
    TweenAppendSequence* a = Make(Json{{"_animationsSequence",
                                        {Group({Step(0, Vec3(2.0f), 0.5f)}),
                                         Group({Step(1, Vec3(4, 0, 0), 0.5f), Step(3, Vec3(0, 0, 90), 0.5f, 0.25f)})}}});
    engine::Transform& t = a->transform();
    EXPECT_EQ(t.localScale, Vec3(1.0f)) << "nothing plays before the deferred build";
    engine.Frame(kDt);  // the build, then the first tween phase
    EXPECT_GT(t.localScale.x, 1.0f);
    EXPECT_GT(t.localPosition.x, 0.0f);
    EXPECT_NEAR(Z(t), 0.0f, 1e-4f) << "the rotation step waits for its delay";
    Run(0.5f);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(t.localPosition.x, 4.0f);
    EXPECT_GT(Z(t), 1.0f);
    Run(0.25f);
    EXPECT_NEAR(Z(t), 90.0f, 1e-3f);
}

TEST_F(AnimationSteps, ARestartStepReplaysTheWholeAnimationFromTheStandardPose) {
    // Restart step with delay 1 and duration 0.5: a replay every 1.5 s (plus the frame that
    // defers each build).
    TweenAppendSequence* a = Make(Json{{"_animationsSequence",
                                        {Group({Step(0, Vec3(2.0f), 0.5f), Step(4, Vec3(0.0f), 0.5f, 1.0f)})}}},
                                  Options{.scale = Vec3(1.0f)});
    engine::Transform& t = a->transform();
    std::vector<double> resets;
    double last = -1;
    Run(6.2f, [&] {
        const float s = t.localScale.x;
        if (s == 1.0f && last > 1.0f) resets.push_back(engine::Time::time());
        last = s;
    });
    ASSERT_EQ(resets.size(), 4u);
    for (size_t i = 1; i < resets.size(); ++i) {
        EXPECT_GE(resets[i] - resets[i - 1], 1.5 - 1e-6);
        EXPECT_LE(resets[i] - resets[i - 1], 1.5 + 2 * kDt + 1e-6);
    }
}

TEST_F(AnimationSteps, AnIncrementalRotationGrowsEachRunAndTurnsLiterallyFromTheStandardRotation) {
    // Rotation (0, 0, 90) over 0.5 s, incremental, with a restart step every 1 s.
    TweenAppendSequence* a = Make(Json{
        {"_animationsSequence",
         {Group({[] {
                     Json s = Step(3, Vec3(0, 0, 90), 0.5f);
                     s["isIncrimental"] = true;
                     return s;
                 }(),
                 Step(4, Vec3(0.0f), 0.0f, 1.0f)})}}});
    engine::Transform& t = a->transform();
    const auto& step = a->animationsSequence()[0].animationsSimultanious[0];
    EXPECT_EQ(step.increment(), Vec3(0, 0, 90)) << "the increment is the authored change";

    // Track each run: its build, the angle half-way and at its end.
    for (int run = 1; run <= 5; ++run) {
        // Wait for this run's build: the change vector grows right after it.
        int guard = 0;
        while (step.changeVector.z < 90.0f * (run + 1) - 1e-3f && guard++ < 200) engine.Frame(kDt);
        ASSERT_FLOAT_EQ(step.changeVector.z, 90.0f * (run + 1)) << "run " << run;
        EXPECT_LT(std::fmod(Z(t), 360.0f), 90.0f * run) << "run " << run << " starts from the standard rotation";
        Run(0.25f - kDt);
        const float half = 45.0f * run;  // literal: through the Euler angles, full turns included
        EXPECT_NEAR(std::fmod(Z(t) + 360.0f, 360.0f), std::fmod(half, 360.0f), 0.5f) << "run " << run;
        Run(0.25f);
        EXPECT_NEAR(std::fmod(Z(t) + 360.0f, 360.0f), std::fmod(90.0f * run, 360.0f), 0.01f) << "run " << run;
    }
}

TEST_F(AnimationSteps, TheStandardPoseIsCapturedWhereItIsZero) {
    struct Case {
        const char* name;
        Json fields;
        Options options;
        Vec3 stdPos, stdScale;
    };
    const std::vector<Case> cases = {
        {"zero position: the one found on creation", Json::object(),
         Options{.position = Vec3(1, 2, 3), .scale = Vec3(0.5f)}, Vec3(1, 2, 3), Vec3(0.5f)},
        {"an authored pose wins", Json{{"_stdPos", {4, 5, 6}}, {"_stdScale", {2, 2, 2}}},
         Options{.position = Vec3(1, 2, 3)}, Vec3(4, 5, 6), Vec3(2.0f)},
        {"an interface element: its anchored position", Json::object(),
         Options{.ui = true, .position = Vec3(9, 9, 9), .anchored = engine::Vec2(30, -40)}, Vec3(30, -40, 0), Vec3(1.0f)},
        {"an authored zero is replaced too", Json{{"_stdPos", {0, 0, 0}}}, Options{.position = Vec3(7, 0, 0)},
         Vec3(7, 0, 0), Vec3(1.0f)},
    };
    for (const Case& c : cases) {
        TweenAppendSequence* a = Make(c.fields, c.options);
        EXPECT_EQ(a->_stdPos, c.stdPos) << c.name;
        EXPECT_EQ(a->_stdScale, c.stdScale) << c.name;
        EXPECT_EQ(a->isTransform(), !c.options.ui) << c.name;
    }
}

TEST_F(AnimationSteps, EnablingRestoresThePoseAndKillsRunningTweensWithoutCompletingThem) {
    TweenAppendSequence* a = Make(Json{{"_animationsSequence", {Group({Step(1, Vec3(10, 0, 0), 1.0f)})}}},
                                  Options{.position = Vec3(1, 0, 0)});
    engine::Transform& t = a->transform();
    Run(0.5f);
    ASSERT_GT(t.localPosition.x, 2.0f);
    a->object().SetActive(false);
    EXPECT_FLOAT_EQ(t.localPosition.x, 10.0f) << "disabling completes the steps";
    a->object().SetActive(true);
    EXPECT_FLOAT_EQ(t.localPosition.x, 1.0f) << "enabling restores the standard position";
    engine.Frame(kDt);
    EXPECT_GT(t.localPosition.x, 1.0f);
    EXPECT_LT(t.localPosition.x, 2.0f) << "and plays anew";
}

TEST_F(AnimationSteps, EaseDelayAndLoopsComeFromTheStep) {
    struct Case {
        const char* name;
        Json step;
        float at;        // seconds after the build
        float expected;  // local position x
        float tolerance;
    };
    auto with = [](Json s, const char* key, Json v) {
        s[key] = v;
        return s;
    };
    const std::vector<Case> cases = {
        {"linear half-way", Step(1, Vec3(10, 0, 0), 1.0f), 0.5f, 5.0f, 1e-3f},
        {"0 is the default ease (OutQuad)", Step(1, Vec3(10, 0, 0), 1.0f, 0, 0), 0.5f, 7.5f, 1e-3f},
        {"27 OutBack overshoots", Step(1, Vec3(10, 0, 0), 1.0f, 0, 27), 0.75f, 10.2f, 5.0f},
        {"a delay holds the start", Step(1, Vec3(10, 0, 0), 1.0f, 0.5f), 0.5f, 0.0f, 1e-3f},
        {"two yoyo loops come back", with(with(Step(1, Vec3(10, 0, 0), 0.5f), "loopsAmoungt", 2), "loopType", 1), 1.0f,
         0.0f, 1e-3f},
        {"two incremental loops add the change again",
         with(with(Step(1, Vec3(10, 0, 0), 0.5f), "loopsAmoungt", 2), "loopType", 2), 1.0f, 20.0f, 1e-3f},
        {"-1 repeats endlessly", with(Step(1, Vec3(10, 0, 0), 0.5f), "loopsAmoungt", -1), 1.25f, 5.0f, 1e-3f},
    };
    for (const Case& c : cases) {
        TweenAppendSequence* a = Make(Json{{"_animationsSequence", {Group({c.step})}}});
        Run(c.at);
        const float x = a->transform().localPosition.x;
        if (std::string(c.name).find("overshoots") != std::string::npos)
            EXPECT_GT(x, 10.0f) << c.name;
        else
            EXPECT_NEAR(x, c.expected, c.tolerance) << c.name;
        a->object().SetActive(false);
    }
}

TEST_F(AnimationSteps, InterfaceElementsMoveTheirAnchoredPositionAndFadeTheirImage) {
    Json colour = Step(2, Vec3(0.0f), 1.0f);
    colour["startColor"] = {1, 0, 0, 1};
    colour["endColor"] = {0, 0, 1, 0};
    TweenAppendSequence* a = Make(Json{{"_animationsSequence", {Group({Step(1, Vec3(100, 50, 7), 1.0f), colour})}}},
                                  Options{.ui = true, .position = Vec3(3, 3, 3), .anchored = engine::Vec2(0, 0)});
    auto* rt = a->object().GetComponent<engine::RectTransform>();
    auto* img = a->object().GetComponent<engine::Image>();
    Run(0.5f);
    EXPECT_NEAR(rt->anchoredPosition.x, 50.0f, 1e-3f);
    EXPECT_NEAR(rt->anchoredPosition.y, 25.0f, 1e-3f);
    EXPECT_EQ(a->transform().localPosition, Vec3(3, 3, 3)) << "the transform's own position is not the target";
    EXPECT_NEAR(img->color.r, 0.5f, 1e-3f);
    EXPECT_NEAR(img->color.b, 0.5f, 1e-3f);
    EXPECT_NEAR(img->color.a, 0.5f, 1e-3f);

    // A colour step on a plain object is skipped.
    engine::LogCapture log;
    TweenAppendSequence* plain = Make(Json{{"_animationsSequence", {Group({colour})}}});
    Run(0.25f);
    EXPECT_EQ(plain->runningStepCount(), 0);
}

TEST_F(AnimationSteps, AScriptControlledElementPlaysOnlyWhenAsked) {
    TweenAppendSequence* a = Make(Json{{"controlableByScript", true},
                                       {"hasScale", true},
                                       {"_animationsSequence",
                                        {Group({Step(0, Vec3(2.0f), 0.5f)}, Vec3(0.5f)),
                                         Group({Step(1, Vec3(5, 0, 0), 0.5f)})}}});
    engine::Transform& t = a->transform();
    Run(1.0f);
    EXPECT_EQ(t.localScale, Vec3(1.0f)) << "enabling plays nothing";
    EXPECT_EQ(t.localPosition, Vec3(0.0f));

    a->PlayAnim(0);
    EXPECT_EQ(t.localScale, Vec3(0.5f)) << "group 0's start scale first";
    Run(0.5f);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.0f);
    EXPECT_EQ(t.localPosition, Vec3(0.0f)) << "only group 0 plays";

    a->PlayAnim();  // all groups, from the standard scale; no start scale
    EXPECT_EQ(t.localScale, Vec3(1.0f));
    Run(0.5f);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.0f);
    EXPECT_FLOAT_EQ(t.localPosition.x, 5.0f);

    engine::LogCapture log;
    a->PlayAnim(7);
    Run(0.25f);
    EXPECT_EQ(a->runningStepCount(), 0) << "nothing plays from a group that is not there";
    bool warned = false;
    for (const auto& l : log.Lines()) warned = warned || l.text.find("no animation group 7") != std::string::npos;
    EXPECT_TRUE(warned);

    // Not script-controlled: the scripted operations do nothing.
    TweenAppendSequence* b = Make(Json{{"_animationsSequence", {Group({Step(0, Vec3(3.0f), 0.5f)})}}});
    Run(0.5f);
    b->PlayAnim(0);
    EXPECT_FLOAT_EQ(b->transform().localScale.x, 3.0f) << "PlayAnim(0) on an ordinary element restores nothing";
}

TEST_F(AnimationSteps, AScriptedPlayOfAMissingGroupWarnsAndLeavesWhatRunsAlone) {
    TweenAppendSequence* a = Make(Json{{"controlableByScript", true},
                                       {"hasScale", true},
                                       {"_animationsSequence", {Group({Step(0, Vec3(3.0f), 1.0f)})}}});
    a->PlayAnim(0);
    Run(0.5f);
    const float midway = a->transform().localScale.x;
    ASSERT_GT(midway, 1.0f);
    engine::LogCapture log;
    a->PlayAnim(-1);
    EXPECT_EQ(a->transform().localScale.x, midway) << "the standard scale is not restored";
    EXPECT_EQ(a->runningStepCount(), 1) << "the running step is not killed";
    int warnings = 0;
    for (const auto& l : log.Lines()) warnings += l.text.find("no animation group -1") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    Run(0.6f);
    EXPECT_FLOAT_EQ(a->transform().localScale.x, 3.0f) << "and it runs to its end";
}

TEST_F(AnimationSteps, AClickAddsItsStepsAndItsRestartStepReplaysTheMainAnimation) {
    Json fields{{"_useDefaultClickAnim", false},
                {"_animationsSequence", {Group({Step(1, Vec3(10, 0, 0), 1.0f)})}},
                {"_clickAnim", Group({Step(0, Vec3(2.0f), 0.25f), Step(4, Vec3(0.0f), 0.0f, 0.5f)})}};
    TweenAppendSequence* a = Make(fields);
    engine::Transform& t = a->transform();
    Run(0.25f);
    const float xBefore = t.localPosition.x;
    ASSERT_GT(xBefore, 0.0f);
    a->ClickAnim();
    Run(0.25f);
    EXPECT_FLOAT_EQ(t.localScale.x, 2.0f) << "the click step ran";
    EXPECT_GT(t.localPosition.x, xBefore) << "on top of the running movement";
    Run(0.25f + kDt);  // the click's restart step elapses: back to the standard pose
    EXPECT_EQ(t.localScale, Vec3(1.0f));
    EXPECT_LT(t.localPosition.x, 1.0f);
}

TEST_F(AnimationSteps, StepsOfASharedAssetAreSharedWithTheirGrowth) {
    AnimationSettingsObject shared;
    Json s = Step(1, Vec3(1, 0, 0), 0.25f);
    s["isIncrimental"] = true;
    ReadFields(shared, Json{{"_animationsSequence", {Group({s})}}}, assets);
    AnimationSettingsObject click;
    ReadFields(click, Json{{"_animationsSequence", {Group({Step(0, Vec3(2.0f), 0.25f)})}}}, assets);
    assets.byPath["anim/shared.json"] = &shared;
    assets.byPath["anim/click.json"] = &click;

    Json fields{{"_useViaObjectAnim", true},
                {"_animationViaObject", "anim/shared.json"},
                {"_defaultClickAnim", "anim/click.json"}};
    TweenAppendSequence* a = Make(fields);
    TweenAppendSequence* b = Make(fields);
    EXPECT_EQ(&a->animationsSequence(), &shared.AnimationsSequence());
    EXPECT_EQ(a->clickAnim(), &click.AnimationsSequence()[0]);
    engine.Frame(kDt);  // both build: the one step grows twice
    EXPECT_FLOAT_EQ(shared.AnimationsSequence()[0].animationsSimultanious[0].changeVector.x, 3.0f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(a->transform().localPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(b->transform().localPosition.x, 2.0f);
    b->ClickAnim();
    Run(0.25f);
    EXPECT_FLOAT_EQ(b->transform().localScale.x, 2.0f);
}

TEST(AnimationStepData, BadStepsNameTheirPlace) {
    struct Case {
        Json step;
        std::string where, what;
    };
    const std::vector<Case> cases = {
        {Json{{"Ease", 36}}, ".Ease", "ease selector"},
        {Json{{"animType", 5}}, ".animType", "restartAnim"},
        {Json{{"loopType", 3}}, ".loopType", "Incremental"},
        {Json{{"duration", -1}}, ".duration", "negative"},
        {Json{{"increment", {1, 1, 1}}}, ".increment", "unknown key"},
        {Json{{"changeVector", "up"}}, ".changeVector", ""},
    };
    Assets ctx;
    for (const Case& c : cases) {
        Kobu::Animations::Animations step;
        try {
            engine::FieldCodec<Kobu::Animations::Animations>::Read(c.step, step, ctx);
            ADD_FAILURE() << c.step.dump() << " was accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_EQ(e.where, c.where) << c.step.dump();
            EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
        }
    }
    Kobu::Animations::Animations defaults;
    engine::FieldCodec<Kobu::Animations::Animations>::Read(Json::object(), defaults, ctx);
    EXPECT_EQ(defaults.animType, Kobu::Animations::AnimTypes::scale);
    EXPECT_EQ(defaults.loopsAmoungt, 0);
    EXPECT_FALSE(defaults.isIncrimental);
}
