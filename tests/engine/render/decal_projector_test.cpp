/*
 * Checks that a decal hands out a renderer while its object is active and its projector enabled,
 * and null otherwise, as seen by a component that asks for that renderer when it starts. The
 * fixture builds a board template whose line child is inactive, with a probe on the board linked
 * to the line's decal. The tests instantiate copies, switch the line on before or after the first
 * Engine::Frame, and read back what the probe saw. That order decides the outcome, since the probe
 * looks once, in the frame that starts it.
 */
#include "engine/render/decal_projector.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/render/render_types.h"

using namespace engine;

namespace {

// Stands in for a board: at its start it looks at its line's renderer, the way the board
// decides whether to arm its trigger volume.
class LineProbe final : public Component {
public:
    Handle<DecalProjector> lineDecal;
    bool sawRenderer = false;

    // Activation has to come first: renderer() gives null while the line is inactive, and the
    // colour would be skipped. The colour goes to material(), the renderer's own copy, so the
    // shared asset and other boards keep theirs.
    void SetLineColor(const Color& c) {
        lineDecal->object().SetActive(true);
        if (DecalRenderer* r = lineDecal->renderer()) r->material()->SetColor(c);
    }

    static void Reflect(TypeBuilder<LineProbe>& b) { b.Field("lineDecal", &LineProbe::lineDecal); }

protected:
    void OnStart() override {
        if (DecalRenderer* r = lineDecal->renderer()) {
            sawRenderer = true;
            r->sortingOrder = -1;
        }
    }
};

class DecalTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        TypeRegistry::Global().Component<LineProbe>("TestLineProbe");
        lineMaterial.SetColor(Color::White());
        // The board template: the line's object is inactive.
        board.root = std::make_unique<Object>("Board");
        auto* probe = board.root->AddComponent<LineProbe>();
        Object* line = board.root->AdoptChild(std::make_unique<Object>("Line"));
        line->SetActive(false);
        auto* decal = line->AddComponent<DecalProjector>();
        decal->material = &lineMaterial;
        probe->lineDecal = decal;
    }

    Engine engine;
    Template board;
    Material lineMaterial;
};

TEST_F(DecalTest, OnlyBoardsWhoseLineWasActivatedBeforeTheirStartFindARenderer) {
    struct Case {
        const char* name;
        bool setLine;
        bool expectRenderer;
    };
    const Case cases[] = {{"line set before start", true, true}, {"no line", false, false}};
    for (const Case& c : cases) {
        Object* copy = engine.Instantiate(board);
        auto* probe = copy->GetComponent<LineProbe>();
        ASSERT_NE(probe, nullptr);
        ASSERT_NE(probe->lineDecal.get(), nullptr);
        ASSERT_EQ(&probe->lineDecal->object(), copy->Find("Line")) << "the link points into the copy";
        // Instantiate has not started the probe yet, so a line activated here is still in time for
        // the OnStart that the next Frame runs.
        if (c.setLine) probe->SetLineColor(Color(1, 0, 0, 1));
        engine.Frame(1.0f / 60);
        EXPECT_EQ(probe->sawRenderer, c.expectRenderer) << c.name;
        DecalRenderer* r = probe->lineDecal->renderer();
        EXPECT_EQ(r != nullptr, c.expectRenderer) << c.name;
        if (r) {
            EXPECT_EQ(r->sortingOrder, -1);
            EXPECT_EQ(r->material()->color(), Color(1, 0, 0, 1));
        }
    }
    EXPECT_EQ(lineMaterial.color(), Color::White()) << "the shared material is never recoloured";
}

// The first Frame runs OnStart while the line is inactive. The second doesn't run it again, so
// sawRenderer stays false although the renderer exists by then.
TEST_F(DecalTest, ALineActivatedAfterTheBoardsStartComesTooLateForIt) {
    Object* copy = engine.Instantiate(board);
    auto* probe = copy->GetComponent<LineProbe>();
    engine.Frame(1.0f / 60);
    probe->SetLineColor(Color(0, 0, 1, 1));
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(probe->sawRenderer);
    EXPECT_NE(probe->lineDecal->renderer(), nullptr);
}

TEST_F(DecalTest, TheRendererKeepsItsStateWhileSwitchedOff) {
    Object* copy = engine.Instantiate(board);
    auto* probe = copy->GetComponent<LineProbe>();
    probe->SetLineColor(Color(0, 1, 0, 1));
    DecalProjector* decal = probe->lineDecal.get();
    DecalRenderer* r = decal->renderer();
    ASSERT_NE(r, nullptr);

    decal->object().SetActive(false);
    EXPECT_EQ(decal->renderer(), nullptr);
    decal->object().SetActive(true);
    decal->SetEnabled(false);
    EXPECT_EQ(decal->renderer(), nullptr);
    decal->SetEnabled(true);
    // The same pointer as before both switches: the renderer was hidden, not rebuilt, so its
    // colour is kept.
    EXPECT_EQ(decal->renderer(), r);
    EXPECT_EQ(r->material()->color(), Color(0, 1, 0, 1));
}

}  // namespace
