// Cuttable objects: the zone the knife entered last grades a cut; an object of the knife's
// colour that leaves through its "ReverseGood" zone uncut costs one allowed miss. The last
// tests run whole tracks through the physics world.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cutting_test_support.h"
#include "engine/physics/box_collider.h"
#include "game/core/_game_manager.h"
#include "game/cutting/object_collider.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

using cuttingtest::kFrame;
using cuttingtest::TrackTest;
using Results = std::vector<std::string>;

namespace {

class ObjectTest : public TrackTest {
protected:
    void SetUp() override {
        StartBareLevel();
        knife = &PlaceTool();
        engine.Frame(kFrame);
    }
    ObjectCollider& ZoneOf(ObjectOnPlate& o, const std::string& state) {
        return *Zone(o, state).object().GetComponent<ObjectCollider>();
    }
    // The knife enters a volume of `o`: "Own" for the object's own, else a zone by state.
    void Enter(ObjectOnPlate& o, const std::string& volume) {
        if (volume == "Own") {
            knife->OnTriggerEnter(OwnVolume(o));
            o.OnTriggerEnter(ToolCollider());
        } else {
            ZoneOf(o, volume).OnTriggerEnter(ToolCollider());
        }
    }
    void Leave(ObjectOnPlate& o, const std::string& zone) { ZoneOf(o, zone).OnTriggerExit(ToolCollider()); }

    Tool* knife = nullptr;
};

}  // namespace

TEST_F(ObjectTest, ATapBeforeAnyZoneWasEnteredCutsNothingAndRaisesNothing) {
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kRed);
    knife->OnTriggerEnter(OwnVolume(tomato));  // the knife knows the object; the object saw no zone
    EXPECT_EQ(tomato.colliderState(), "");
    engine::LogCapture log;
    Tap();
    EXPECT_TRUE(cuts.empty());
    EXPECT_FALSE(tomato.isCut());
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(knife->currentObjectOnPlate(), nullptr);  // forgotten all the same
}

TEST_F(ObjectTest, OnlyTheKnifeSetsAZoneState) {
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    engine::Object* stranger = engine.CreateObject("Stranger");
    engine::Collider& other = *stranger->AddComponent<engine::BoxCollider>();
    tomato.OnTriggerEnter(other);
    ZoneOf(tomato, "Perfect").OnTriggerEnter(other);
    EXPECT_EQ(tomato.colliderState(), "");
}

namespace {

struct ZoneCase {
    std::vector<std::string> entered;  // in order; "-X" leaves zone X
    const char* result;
};

void PrintTo(const ZoneCase& c, std::ostream* os) {
    for (const std::string& v : c.entered) *os << v << ' ';
    *os << "-> " << c.result;
}

class ZoneOrder : public ObjectTest, public ::testing::WithParamInterface<ZoneCase> {};

}  // namespace

TEST_P(ZoneOrder, TheZoneEnteredLastGradesTheCut) {
    const ZoneCase c = GetParam();
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kRed);
    knife->OnTriggerEnter(OwnVolume(tomato));
    for (const std::string& v : c.entered) {
        if (v[0] == '-')
            Leave(tomato, v.substr(1));
        else
            Enter(tomato, v);
    }
    engine::LogCapture log;
    Tap();
    EXPECT_EQ(cuts, Results{c.result});
    EXPECT_TRUE(log.Contains(c.result));  // the result goes to the log as its own line
    EXPECT_TRUE(tomato.isCut());
}

INSTANTIATE_TEST_SUITE_P(
    ObjectOnPlate, ZoneOrder,
    ::testing::Values(ZoneCase{{"Own"}, "Good"}, ZoneCase{{"Own", "Good"}, "Good"},
                      ZoneCase{{"Own", "Good", "Perfect"}, "Perfect"},
                      ZoneCase{{"Own", "Good", "Perfect", "ReverseGood"}, "ReverseGood"},
                      // Leaving never resets the state.
                      ZoneCase{{"Own", "Perfect", "-Perfect"}, "Perfect"},
                      ZoneCase{{"Own", "Perfect", "-Perfect", "Own"}, "Good"}));

namespace {

struct ExitCase {
    const char* name;
    const char* zone;       // the zone the knife leaves
    bool sameColour;        // the object has the knife's colour
    bool cutBefore;         // the object was cut before the knife left
    int missesUsed;
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class NotCutRule : public ObjectTest, public ::testing::WithParamInterface<ExitCase> {};

}  // namespace

TEST_P(NotCutRule, OnlyAnUncutObjectOfTheKnifesColourLeavingThroughReverseGoodCostsAMiss) {
    const ExitCase c = GetParam();
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Red");
    knife->ChangeColor(c.sameColour ? cuttingtest::kRed : cuttingtest::kGreen);
    Enter(tomato, "Own");
    Enter(tomato, "Perfect");
    Enter(tomato, "ReverseGood");
    if (c.cutBefore) {
        Tap();
        cuts.clear();
    }
    Leave(tomato, c.zone);
    EXPECT_EQ(cuts, Results(c.missesUsed, "Bad"));
    EXPECT_EQ(_GameManager::stageProgressManager()->missesLeft(), 5 - c.missesUsed);
    EXPECT_EQ(knife->hitPoints(), 2);  // a miss is not a bad cut
}

INSTANTIATE_TEST_SUITE_P(ObjectOnPlate, NotCutRule,
                         ::testing::Values(ExitCase{"SameColourUncut", "ReverseGood", true, false, 1},
                                           ExitCase{"OtherColourUncut", "ReverseGood", false, false, 0},
                                           ExitCase{"SameColourCut", "ReverseGood", true, true, 0},
                                           ExitCase{"LeavingGood", "Good", true, false, 0},
                                           ExitCase{"LeavingPerfect", "Perfect", true, false, 0},
                                           ExitCase{"LeavingGoodOtherColour", "Good", false, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectTest, TheNotCutRuleUsesTheKnifesColourAtTheExit) {
    ObjectOnPlate& red = PlaceObject("Tomato", "Red");
    knife->ChangeColor(cuttingtest::kGreen);
    Enter(red, "Own");
    Enter(red, "ReverseGood");
    knife->ChangeColor(cuttingtest::kRed);  // a line reaches the knife while it is inside
    Leave(red, "ReverseGood");
    EXPECT_EQ(cuts, Results{"Bad"});

    ObjectOnPlate& other = PlaceObject("Tomato", "Red");
    Enter(other, "Own");
    Enter(other, "ReverseGood");
    knife->ChangeColor(cuttingtest::kGreen);
    Leave(other, "ReverseGood");
    EXPECT_EQ(cuts, Results{"Bad"});
}

TEST_F(ObjectTest, EachUncutObjectCostsExactlyOneMiss) {
    knife->ChangeColor(cuttingtest::kRed);
    for (int i = 0; i < 3; ++i) {
        ObjectOnPlate& o = PlaceObject("Tomato", "Red");
        Enter(o, "Own");
        Enter(o, "ReverseGood");
        Leave(o, "Good");
        Leave(o, "ReverseGood");
    }
    EXPECT_EQ(cuts, Results(3, "Bad"));
    EXPECT_EQ(_GameManager::stageProgressManager()->missesLeft(), 2);
}

TEST_F(ObjectTest, AColourNameTheTableDoesNotListKeepsAFreshObjectClear) {
    EXPECT_EQ(PlaceObject("Tomato", "Blue").objectColor, cuttingtest::kClear);
    // A known name, then an unknown one: the colour found first stays.
    ObjectOnPlate& tomato = PlaceObject("Tomato", "Green");
    tomato.ChangeColor("Blue");
    EXPECT_EQ(tomato.objectColor, cuttingtest::kGreen);
    // Colour names are exact.
    EXPECT_EQ(PlaceObject("Tomato", "red").objectColor, cuttingtest::kClear);
}

TEST_F(ObjectTest, AKindWithoutTableLooksTheColourUpInTheTableFoundBefore) {
    // A fresh object: the first table (Tomato's) answers.
    ObjectOnPlate& o = PlaceObject("Tomato", "Red");
    o.objectName = "Melon";
    o.ChangeColor("Green");
    EXPECT_EQ(o.objectColor, cuttingtest::kGreen);
    // An object that found Pepper's table keeps using it.
    ObjectOnPlate& p = PlaceObject("Pepper", "Red");
    p.objectName = "Melon";
    p.ChangeColor("Yellow");
    EXPECT_EQ(p.objectColor, cuttingtest::kYellow);
    p.ChangeColor("Green");  // not one of Pepper's
    EXPECT_EQ(p.objectColor, cuttingtest::kYellow);
}

// ---- whole tracks, through the physics world ----

TEST_F(TrackTest, AnObjectOfTheKnifesColourThatPassesUncutCostsOneMiss) {
    StartLevel({"Line.Tomato.Red", "Tomato.Red", "Tomato.Green"});
    Run(10.0f);  // both objects are well behind the knife
    EXPECT_EQ(tool()->toolColor, cuttingtest::kRed);
    EXPECT_EQ(cuts, Results{"Bad"});
}

TEST_F(TrackTest, ATapWhileTheKnifeIsInThePerfectZoneCutsPerfect) {
    StartLevel({"Line.Tomato.Red", "Tomato.Red"});
    Tool& knife = *tool();
    const ObjectOnPlate* target = nullptr;
    for (int frame = 0; frame < 60 * 10 && !target; ++frame) {
        engine.Frame(kFrame);
        const ObjectOnPlate* o = knife.currentObjectOnPlate();
        if (o && o->colliderState() == "Perfect") target = o;
    }
    ASSERT_NE(target, nullptr) << "the knife never reached the object's Perfect zone";
    engine::Handle<ObjectOnPlate> cut(const_cast<ObjectOnPlate*>(target));
    Tap();
    EXPECT_EQ(cuts, Results{"Perfect"});
    Run(3.0f);  // past the object: being cut, it costs nothing
    EXPECT_EQ(cuts, Results{"Perfect"});
}

TEST_F(TrackTest, TheKnifeMeetsAnObjectsVolumesInTrackOrder) {
    StartLevel({"Line.Tomato.Red", "Tomato.Green"});
    Tool& knife = *tool();
    std::vector<std::string> seen;
    for (int frame = 0; frame < 60 * 10; ++frame) {
        engine.Frame(kFrame);
        if (const ObjectOnPlate* o = knife.currentObjectOnPlate())
            if (seen.empty() || seen.back() != o->colliderState()) seen.push_back(o->colliderState());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Good", "Perfect", "ReverseGood"}));
    EXPECT_EQ(knife.currentObjectOnPlate(), nullptr);  // left behind
    EXPECT_TRUE(cuts.empty());                          // another colour passes for free
}
