// The two kinds of cuttable object: models swapped at the cut (ObjectDefault) and models
// pressed into two particle bursts (ObjectForPress).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cutting_test_support.h"
#include "engine/animation/animator.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/cutting/object_collider.h"
#include "game/cutting/object_default.h"
#include "game/cutting/object_for_press.h"
#include "game/cutting/tool.h"

using cuttingtest::kFrame;
using cuttingtest::TrackTest;
using Results = std::vector<std::string>;

namespace {

// Tests what a cut does to the two kinds of object, from their colours at start to their look
// afterwards. Place copies a template into a bare level and runs a frame so that the object
// starts; CutIn then gives the knife the object's colour, enters the volumes by direct calls and
// taps. The results are read from the renderers' own materials, the active flags of the models,
// the animator flags and the particle systems. One knife serves a whole test, so a test that cuts
// repeatedly must let 0.5 s pass between cuts.
class VariantTest : public TrackTest {
protected:
    void SetUp() override {
        StartBareLevel();
        knife = &PlaceTool();
        engine.Frame(kFrame);
    }
    // T states which kind the named template must carry; a template of another kind fails the
    // check. The frame matters because the start prepares the object, for example by hiding the
    // cut model of a Tomato.
    template <class T>
    T& Place(const std::string& name, const std::string& colour) {
        T* o = dynamic_cast<T*>(&PlaceObject(name, colour));
        EXPECT_NE(o, nullptr);
        engine.Frame(kFrame);  // its start
        return *o;
    }
    // Cuts `o` in `zone` with a knife of its colour.
    void CutIn(ObjectOnPlate& o, const std::string& zone) {
        // The new colour counts at once, so the tap below needs no frame in between. Without it
        // the colours would differ and each cut would be "Bad".
        knife->ChangeColor(o.objectColor);
        knife->OnTriggerEnter(OwnVolume(o));
        o.OnTriggerEnter(ToolCollider());
        if (zone != "Good") Zone(o, zone).object().GetComponent<ObjectCollider>()->OnTriggerEnter(ToolCollider());
        Tap();
    }
    // Converts to 8 bits per channel so that colours compare exactly: a grey of 0.5 becomes 128.
    // It reads the renderer's own material, not the shared one.
    static engine::Color32 MainColour(engine::Renderer& r, size_t i) { return engine::ToColor32(r.GetMaterial(i)->color()); }

    Tool* knife = nullptr;
};

}  // namespace

TEST_F(VariantTest, ADefaultObjectTakesItsColourAndTextureOnItsOwnMaterials) {
    auto& tomato = Place<ObjectDefault>("Tomato", "Red");
    engine::SkinnedMeshRenderer& cut = *tomato.skinnedMeshRenderer;
    EXPECT_EQ(MainColour(cut, 0), cuttingtest::kRed);                          // materialIndex 0
    EXPECT_EQ(MainColour(*tomato.fullObjectMeshRenderer, 0), cuttingtest::kRed);  // the full model
    EXPECT_EQ(cut.GetMaterial(1)->GetTexture("_BaseMap"), data.textures.at("red"));  // materialTextureIndex 1
    EXPECT_EQ(MainColour(cut, 1), (engine::Color32{128, 128, 128, 255}));  // only materialIndex takes the colour
    // Another copy of the template, and the template's shared materials, keep their colours.
    auto& other = Place<ObjectDefault>("Tomato", "Yellow");
    EXPECT_EQ(MainColour(*other.skinnedMeshRenderer, 0), cuttingtest::kYellow);
    // Checked again after the yellow copy has started, since a material shared by both copies
    // would have turned yellow here.
    EXPECT_EQ(MainColour(cut, 0), cuttingtest::kRed);
    EXPECT_EQ(engine::ToColor32(cut.sharedMaterials[0]->color()), (engine::Color32{255, 255, 255, 255}));
}

TEST_F(VariantTest, AnEmptyTextureSlotClearsTheBaseMap) {
    auto& tomato = Place<ObjectDefault>("Tomato", "Red");
    engine::Material& textured = *tomato.skinnedMeshRenderer->GetMaterial(1);
    // The red texture must be present first, otherwise finding none after the change would prove
    // nothing.
    ASSERT_NE(textured.GetTexture("_BaseMap"), nullptr);
    // The material reference taken above is kept across this call, so the change has to show on
    // that same material.
    tomato.ChangeColor("Green");  // Tomato's green slot is empty
    EXPECT_EQ(textured.GetTexture("_BaseMap"), nullptr);
    EXPECT_EQ(MainColour(*tomato.skinnedMeshRenderer, 0), cuttingtest::kGreen);
}

TEST_F(VariantTest, ADefaultObjectSwapsItsFullModelForItsCutModelAtTheCut) {
    auto& tomato = Place<ObjectDefault>("Tomato", "Red");
    EXPECT_TRUE(tomato.fullObject->activeSelf());
    EXPECT_FALSE(tomato.cutObject->activeSelf());  // hidden on start
    CutIn(tomato, "ReverseGood");
    EXPECT_EQ(cuts, Results{"ReverseGood"});
    EXPECT_FALSE(tomato.fullObject->activeSelf());
    EXPECT_TRUE(tomato.cutObject->activeSelf());
    EXPECT_TRUE(tomato.animator->GetBool("CutReverseGood"));
    // The object recorded "Good" when its own volume was entered, so this also shows that the
    // later zone replaced that result.
    EXPECT_FALSE(tomato.animator->GetBool("CutGood"));
    EXPECT_FALSE(tomato.animator->GetBool("CutPerfect"));
}

TEST_F(VariantTest, ADefaultObjectWithoutFullModelShowsItsCutModelThroughout) {
    auto& radish = Place<ObjectDefault>("Radish", "Green");
    // With no full model to stand in for it, the cut model has to be visible before the cut as
    // well.
    EXPECT_TRUE(radish.cutObject->activeSelf());
    EXPECT_EQ(MainColour(*radish.skinnedMeshRenderer, 0), cuttingtest::kGreen);
    CutIn(radish, "Good");
    EXPECT_EQ(cuts, Results{"Good"});
    EXPECT_TRUE(radish.cutObject->activeSelf());
    EXPECT_TRUE(radish.animator->GetBool("CutGood"));
}

TEST_F(VariantTest, APerfectCutTurnsTheCutModelOnAZeroFromTheEngineCoinFlip) {
    std::set<bool> seen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        engine::Random::Seed(seed);
        // Draws the number the cut is going to draw, then the same seed is set again so that the
        // cut repeats it. This holds only while nothing else takes a number from engine::Random
        // between the second seeding and the cut.
        const bool expectTurned = engine::Random::Range(0, 2) == 0;
        engine::Random::Seed(seed);

        auto& tomato = Place<ObjectDefault>("Tomato", "Red");
        Run(0.5f);  // the knife's re-arm
        // Drops the result of the round before, so that each seed is checked against exactly one
        // cut.
        cuts.clear();
        CutIn(tomato, "Perfect");
        ASSERT_EQ(cuts, Results{"Perfect"}) << "seed " << seed;
        EXPECT_TRUE(tomato.animator->GetBool("CutPerfect"));
        EXPECT_TRUE(tomato.cutObject->activeSelf());
        const float yaw = tomato.cutObject->transform().localEulerAngles().y;
        EXPECT_NEAR(yaw, expectTurned ? 180.0f : 0.0f, 1e-3f) << "seed " << seed;
        EXPECT_EQ(tomato.cutObject->transform().localPosition, engine::Vec3(0.0f)) << "turned in place";
        seen.insert(expectTurned);
    }
    // If all twelve seeds fell on one side, the loop would pass without ever testing the other.
    EXPECT_EQ(seen.size(), 2u) << "the seeds should show both sides of the coin";
}

namespace {

struct BurstCase {
    const char* object;
    const char* colour;
    bool byTexture;
    engine::Color32 first;    // the model's colour / texture colour, for ps[0]
    engine::Color32 second;   // the next colour in the list, for ps[1]
};

// Makes the test framework print a case as, for example, Pepper.Red instead of dumping its bytes,
// which include pointers.
void PrintTo(const BurstCase& c, std::ostream* os) { *os << c.object << '.' << c.colour; }

class PressBursts : public VariantTest, public ::testing::WithParamInterface<BurstCase> {};

// The colour a burst material shows: its main colour, or its texture's pixel.
engine::Color32 Shown(const engine::Material& m, bool byTexture) {
    // Pepper is coloured through its material and Plum through its texture, so the same expected
    // colour is looked up in two places.
    if (!byTexture) return engine::ToColor32(m.color());
    const engine::Texture* t = m.GetTexture("_BaseMap");
    return t ? t->GetPixel(0, 0) : engine::Color32{};
}

}  // namespace

TEST_P(PressBursts, ThePressBurstsInTheModelsColourAndTheNextOne) {
    const BurstCase c = GetParam();
    auto& o = Place<ObjectForPress>(c.object, c.colour);
    ASSERT_NE(o.secondMaterialForParticles(), nullptr);
    EXPECT_EQ(Shown(*o.skinnedMeshRenderer->material(), c.byTexture), c.first);

    CutIn(o, "Good");
    EXPECT_EQ(cuts, Results{"Good"});
    EXPECT_TRUE(o.animator->GetBool("CutGood"));
    ASSERT_NE(o.ps[0]->renderer().material(), nullptr);
    ASSERT_NE(o.ps[1]->renderer().material(), nullptr);
    // Both burst materials are already set right after the tap, before the bursts play: ps[0]
    // matches the model and ps[1] the next colour in the list.
    EXPECT_EQ(Shown(*o.ps[0]->renderer().material(), c.byTexture), c.first);
    EXPECT_EQ(Shown(*o.ps[1]->renderer().material(), c.byTexture), c.second);

    // The burst comes 0.1 s after the press.
    EXPECT_TRUE(o.skinnedMeshRenderer->object().activeSelf());
    EXPECT_FALSE(o.ps[0]->isPlaying());
    // 0.1 s is six frames. Five run here and must change nothing; the sixth, below, hides the
    // model and starts both bursts together.
    Run(0.1f - kFrame);
    EXPECT_TRUE(o.skinnedMeshRenderer->object().activeSelf());
    EXPECT_FALSE(o.ps[1]->isPlaying());
    engine.Frame(kFrame);
    EXPECT_FALSE(o.skinnedMeshRenderer->object().activeSelf());
    EXPECT_TRUE(o.ps[0]->isPlaying());
    EXPECT_TRUE(o.ps[1]->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    ObjectForPress, PressBursts,
    ::testing::Values(BurstCase{"Pepper", "Red", false, cuttingtest::kRed, cuttingtest::kYellow},
                      // The last colour of the list wraps round to the first.
                      BurstCase{"Pepper", "Yellow", false, cuttingtest::kYellow, cuttingtest::kRed},
                      // A list of one colour gives both bursts the same texture.
                      BurstCase{"Plum", "Purple", true, cuttingtest::kPurple, cuttingtest::kPurple}));

TEST_F(VariantTest, EveryZoneSetsItsOwnPressFlag) {
    for (const char* zone : {"Good", "Perfect", "ReverseGood"}) {
        auto& o = Place<ObjectForPress>("Pepper", "Red");
        // Re-arms the knife after the previous round's tap; without the wait, the second and third
        // taps would be ignored.
        Run(0.5f);
        CutIn(o, zone);
        EXPECT_TRUE(o.animator->GetBool(std::string("Cut") + zone)) << zone;
        // Checks that the other two flags stayed off, including "Good", which was recorded first
        // in every round.
        for (const char* other : {"Good", "Perfect", "ReverseGood"})
            if (std::string(other) != zone) {
                EXPECT_FALSE(o.animator->GetBool(std::string("Cut") + other)) << zone;
            }
    }
    EXPECT_EQ(cuts, (Results{"Good", "Perfect", "ReverseGood"}));
}
