// The knife: one accepted tap per 0.5 s, bad cuts and misses, hit points, the object it
// follows, and its recolour (punch, white flash, colour that counts at once).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutting_test_support.h"
#include "engine/animation/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/_game_manager.h"
#include "game/cutting/object_collider.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/stage_manager.h"

using cuttingtest::kFrame;
using cuttingtest::TrackTest;
using Results = std::vector<std::string>;

namespace {

// Tests the knife by calling trigger callbacks directly and checking what a tap then does. Each
// test begins in a bare level with one knife that has already started, and objects stand out of
// its reach, so physics adds no contacts. Over puts an object under the knife and picks its zone,
// Tap tries the cut, and the outcome shows in cuts, the hit points, the animator triggers and the
// knife's current object. An accepted tap blocks further ones for 0.5 s, so tests run frames
// before tapping again. KnifeFlash reuses the fixture to follow the recolour on the materials.
class ToolTest : public TrackTest {
protected:
    void SetUp() override {
        StartBareLevel();
        knife = &PlaceTool();
        engine.Frame(kFrame);  // the knife starts
    }
    // The knife over `o`, with `state` the zone it entered last.
    void Over(ObjectOnPlate& o, const std::string& state = "Good") {
        knife->OnTriggerEnter(OwnVolume(o));  // the knife follows the object
        o.OnTriggerEnter(ToolCollider());     // the object's own volume counts as "Good"
        // This has to come after the object's own volume: that entry records "Good", and the zone
        // entered last decides the result of the cut.
        if (state != "Good") Zone(o, state).object().GetComponent<ObjectCollider>()->OnTriggerEnter(ToolCollider());
    }
    // True only when the tool and its shadow both have the trigger set. False can also mean that
    // just one of them has it, so tests for an absent trigger ask toolAnimator directly.
    bool Triggered(const char* trigger) const {
        return knife->toolAnimator->IsTriggerSet(trigger) && knife->shadowAnimator->IsTriggerSet(trigger);
    }

    Tool* knife = nullptr;
};

}  // namespace

TEST_F(ToolTest, TheLevelStartsWhenTheKnifeStarts) {
    int started = 0;
    // The fixture's knife has already started, so this listener counts only the start of the
    // second knife placed below.
    _GameManager::stageManager()->OnLevelStarted.Add([&] { ++started; });
    PlaceTool();
    EXPECT_EQ(started, 0);
    engine.Frame(kFrame);
    EXPECT_EQ(started, 1);
    engine.Frame(kFrame);
    EXPECT_EQ(started, 1);
}

TEST_F(ToolTest, ATapIsAcceptedOnlyHalfASecondAfterTheLastAcceptedOne) {
    Tap();
    EXPECT_FALSE(knife->canMoving());
    Run(0.3f);
    Tap();  // ignored entirely
    EXPECT_EQ(cuts, Results{"Miss"});
    // 18 frames have run and this adds 11: 29 frames are 0.483 s, one short of the 30 that make
    // 0.5 s. The tap ignored at 0.3 s must not restart the wait, or the knife would not be ready
    // on frame 30.
    Run(0.2f - kFrame);
    Tap();  // 0.483 s after the first: still ignored
    EXPECT_EQ(cuts, Results{"Miss"});
    EXPECT_FALSE(knife->canMoving());
    Run(kFrame);
    EXPECT_TRUE(knife->canMoving());
    Tap();
    EXPECT_EQ(cuts, (Results{"Miss", "Miss"}));
}

TEST_F(ToolTest, ATapOverNothingIsAMissThatPlaysMoveAndCostsNothing) {
    Tap();
    EXPECT_EQ(cuts, Results{"Miss"});
    EXPECT_TRUE(Triggered("Move"));
    EXPECT_FALSE(knife->toolAnimator->IsTriggerSet("MoveUnsuccessful"));
    EXPECT_EQ(knife->hitPoints(), 2);
}

TEST_F(ToolTest, BeforeAnyLineTheKnifeIsClearSoEveryColouredObjectIsABadCut) {
    EXPECT_EQ(knife->toolColor, cuttingtest::kClear);
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    Over(tomato);
    Tap();
    EXPECT_EQ(cuts, Results{"Bad"});
    EXPECT_TRUE(Triggered("MoveUnsuccessful"));
    EXPECT_FALSE(knife->toolAnimator->IsTriggerSet("Move"));
    EXPECT_EQ(knife->hitPoints(), 1);
    EXPECT_FALSE(tomato.isCut());
    EXPECT_EQ(knife->currentObjectOnPlate(), &tomato);  // still there for another bad cut
}

TEST_F(ToolTest, TheSecondBadCutWithTwoHitPointsFailsTheLevel) {
    ASSERT_EQ(config().HP, 2);
    StageManager& stage = *_GameManager::stageManager();
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kGreen);
    Over(tomato);

    Tap();
    EXPECT_EQ(knife->hitPoints(), 1);
    EXPECT_TRUE(stage.canTap);
    Run(0.5f);
    Tap();
    EXPECT_EQ(cuts, (Results{"Bad", "Bad"}));
    EXPECT_EQ(knife->hitPoints(), 0);
    EXPECT_FALSE(stage.canTap);  // the failure is requested at once

    Run(0.5f);
    // Tap raises the event itself, so it reaches the knife even though canTap is false. The hit
    // points run 2, 1, 0, −1 over the three taps, and only arriving at 0 asks for the failure.
    Tap();  // below zero: no second failure request
    EXPECT_EQ(knife->hitPoints(), -1);
    // Leaves time for the requested end to happen, and for a second one to show up in levelEnds if
    // the third tap had caused it.
    Run(1.0f);
    EXPECT_EQ(levelEnds, 1);
    EXPECT_TRUE(stage.isGameFailure());
}

TEST_F(ToolTest, AMatchingColourCutsTheObjectAndTheKnifeForgetsIt) {
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kRed);
    Over(tomato, "Perfect");
    Tap();
    EXPECT_EQ(cuts, Results{"Perfect"});
    EXPECT_TRUE(tomato.isCut());
    EXPECT_TRUE(Triggered("Move"));
    EXPECT_EQ(knife->currentObjectOnPlate(), nullptr);
    EXPECT_EQ(knife->hitPoints(), 2);

    // Leaving the cut object changes nothing; the next object entered becomes current.
    knife->OnTriggerExit(OwnVolume(tomato));
    // The cut has already cleared the current object, so the late exit finds nothing to forget.
    EXPECT_EQ(knife->currentObjectOnPlate(), nullptr);
    ObjectOnPlate& next = PlaceObject("Tomato", "Green");
    knife->OnTriggerEnter(OwnVolume(next));
    EXPECT_EQ(knife->currentObjectOnPlate(), &next);
}

TEST_F(ToolTest, TheObjectEnteredLastIsCurrentAndOnlyItsExitForgetsIt) {
    ObjectOnPlate& a = PlaceObject("Tomato", "Red");
    ObjectOnPlate& b = PlaceObject("Pepper", "Red");
    knife->OnTriggerEnter(OwnVolume(a));
    knife->OnTriggerEnter(OwnVolume(b));
    EXPECT_EQ(knife->currentObjectOnPlate(), &b);
    // b has replaced a as the current object, so the exit of a must not clear it.
    knife->OnTriggerExit(OwnVolume(a));
    EXPECT_EQ(knife->currentObjectOnPlate(), &b);
    knife->OnTriggerEnter(Zone(a, "Good"));  // zones are not tagged: not an object for the knife
    EXPECT_EQ(knife->currentObjectOnPlate(), &b);
    knife->OnTriggerExit(OwnVolume(b));
    EXPECT_EQ(knife->currentObjectOnPlate(), nullptr);

    // A tagged volume without an object makes the next tap a miss.
    knife->OnTriggerEnter(OwnVolume(a));
    engine::Object* stray = engine.CreateObject("Stray");
    stray->tag = "ObjectOnPlate";
    // The tag alone makes the knife take this volume as the latest one. It carries no
    // ObjectOnPlate, so the current object becomes null although a has not left.
    knife->OnTriggerEnter(*stray->AddComponent<engine::BoxCollider>());
    EXPECT_EQ(knife->currentObjectOnPlate(), nullptr);
    Tap();
    EXPECT_EQ(cuts, Results{"Miss"});
}

TEST_F(ToolTest, ALineArrivingOverAnObjectDecidesItsCutAtOnce) {
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kGreen);
    // Lets the green flash finish, two steps of 0.15 s, so that the red change below is the only
    // one under way.
    Run(0.5f);
    Over(tomato);
    knife->ChangeColor(cuttingtest::kRed);  // no frame in between: the flash has not begun
    EXPECT_EQ(knife->toolColor, cuttingtest::kRed);
    Tap();
    EXPECT_EQ(cuts, Results{"Good"});
}

TEST_F(ToolTest, TheKnifesPunchReturnsItsScaleToTheStart) {
    engine::Transform& model = knife->toolAnimator->transform();
    const engine::Vec3 start = model.localScale;
    // The three axes differ, so a punch that ended on a uniform scale would fail the checks below.
    ASSERT_EQ(start, engine::Vec3(1.0f, 2.0f, 0.5f));
    knife->ChangeColor(cuttingtest::kRed);
    bool moved = false;
    for (int i = 0; i < 8; ++i) {  // flashToolDuration 0.15 s = 9 frames
        engine.Frame(kFrame);
        // Gathered over eight frames, because the scale need not differ from the start in each of
        // them. The ninth frame must then land on the start exactly.
        moved = moved || model.localScale != start;
    }
    EXPECT_TRUE(moved);
    engine.Frame(kFrame);
    EXPECT_EQ(model.localScale, start);
    Run(0.5f);
    EXPECT_EQ(model.localScale, start);
}

namespace {

struct FlashCase {
    bool colorSecondMaterial;
};

class KnifeFlash : public ToolTest, public ::testing::WithParamInterface<FlashCase> {};

void ExpectColour(engine::Color got, engine::Color want, const std::string& what) {
    EXPECT_NEAR(got.r, want.r, 1e-4f) << what;
    EXPECT_NEAR(got.g, want.g, 1e-4f) << what;
    EXPECT_NEAR(got.b, want.b, 1e-4f) << what;
    EXPECT_NEAR(got.a, want.a, 1e-4f) << what;
}

}  // namespace

TEST_P(KnifeFlash, TheKnifeFlashesWhiteThenTakesTheColourOnItsOwnMaterials) {
    const bool both = GetParam().colorSecondMaterial;
    knife->colorSecondMaterial = both;  // materialIndex 1, secondMaterialIndex 0
    engine::SkinnedMeshRenderer& r = *knife->skinnedMeshRenderer;
    const engine::Color grey{0.5f, 0.5f, 0.5f, 1.0f};
    // Material 1 is white in the template, so without this grey the white peak would look the same
    // as no flash at all.
    r.GetMaterial(1)->SetColor(grey);
    const engine::Color red = engine::ToColor(cuttingtest::kRed);

    knife->ChangeColor(cuttingtest::kRed);
    const float dt = 0.05f;  // three frames per step of 0.15 s
    for (int i = 0; i < 3; ++i) engine.Frame(dt);
    ExpectColour(r.GetMaterial(1)->color(), engine::Color::White(), "material 1 at the white peak");
    // Brings the total to 0.30 s: the first 0.15 s led to white, these three frames lead from
    // white to red.
    for (int i = 0; i < 3; ++i) engine.Frame(dt);
    ExpectColour(r.GetMaterial(1)->color(), red, "material 1 at the end");
    ExpectColour(r.GetMaterial(0)->color(), both ? red : grey, "material 0 at the end");
    // The shared materials stay as they were.
    ExpectColour(r.sharedMaterials[0]->color(), grey, "shared material 0");
    // Still white after both the grey set above and the red flash, which shows that GetMaterial
    // hands out the renderer's own copy.
    ExpectColour(r.sharedMaterials[1]->color(), engine::Color::White(), "shared material 1");
}

INSTANTIATE_TEST_SUITE_P(Tool, KnifeFlash, ::testing::Values(FlashCase{false}, FlashCase{true}));
