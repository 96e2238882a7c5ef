#include "engine/render/renderer.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/skinned_mesh_renderer.h"

using namespace engine;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kGreen{0, 1, 0, 1};

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        body.name = "Body";
        body.path = "materials/body.json";
        body.SetColor("_TopColor", kGreen);
        blade.name = "Blade";
    }

    SkinnedMeshRenderer* MakeKnife(const char* name) {
        auto* r = engine.CreateObject(name)->AddComponent<SkinnedMeshRenderer>();
        r->sharedMaterials = {&body, &blade};
        return r;
    }

    Engine engine;
    Material body, blade;
};

TEST_F(RendererTest, RecolouringOneRenderersOwnMaterialLeavesOthersAndTheAssetAlone) {
    SkinnedMeshRenderer* a = MakeKnife("A");
    SkinnedMeshRenderer* b = MakeKnife("B");
    EXPECT_FALSE(a->hasOwnMaterials());
    EXPECT_EQ(a->DrawnMaterial(1), &blade);

    a->materials()[1]->SetColor(kRed);
    a->material()->SetColor("_TopColor", kRed);

    EXPECT_TRUE(a->hasOwnMaterials());
    EXPECT_EQ(a->DrawnMaterial(1), a->materials()[1].get());
    EXPECT_EQ(a->DrawnMaterial(1)->color(), kRed);
    EXPECT_EQ(blade.color(), Color::White());
    EXPECT_EQ(body.GetColor("_TopColor"), kGreen);
    EXPECT_EQ(b->GetMaterial(1)->color(), Color::White());
    EXPECT_EQ(b->material()->GetColor("_TopColor"), kGreen);
}

TEST_F(RendererTest, OwnMaterialsStartAsCopiesAndKeepTheirAddresses) {
    SkinnedMeshRenderer* r = MakeKnife("Knife");
    Material* first = r->material();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &body);
    EXPECT_EQ(first->GetColor("_TopColor"), kGreen);
    EXPECT_EQ(first->name, "Body (Instance)");
    EXPECT_EQ(first->path, "");  // a dump must not name the shared file for an instance

    // Asking again hands out the same instances: tweens hold on to them.
    EXPECT_EQ(r->materials()[0].get(), first);
    EXPECT_EQ(r->GetMaterial(0), first);
    EXPECT_EQ(r->GetMaterial(2), nullptr);
}

TEST_F(RendererTest, AnEmptySharedSlotGetsADefaultWhiteInstance) {
    auto* r = engine.CreateObject("R")->AddComponent<MeshRenderer>();
    r->sharedMaterials = {nullptr};
    ASSERT_NE(r->material(), nullptr);
    EXPECT_EQ(r->material()->color(), Color::White());

    auto* none = engine.CreateObject("None")->AddComponent<MeshRenderer>();
    EXPECT_EQ(none->material(), nullptr);
    EXPECT_TRUE(none->materials().empty());
}

TEST_F(RendererTest, SetMaterialCopiesIntoTheSlotAndRejectsSlotsOutOfRange) {
    SkinnedMeshRenderer* r = MakeKnife("Knife");
    Material* slot = r->GetMaterial(1);
    Material replacement;
    replacement.SetColor(kRed);
    r->SetMaterial(1, replacement);
    EXPECT_EQ(r->GetMaterial(1), slot);
    EXPECT_EQ(slot->color(), kRed);
    replacement.SetColor(kGreen);
    EXPECT_EQ(slot->color(), kRed);

    LogCapture log;
    r->SetMaterial(5, replacement);
    EXPECT_TRUE(log.Contains("Renderer on /Knife: no material slot 5 (it has 2)"));
}

TEST_F(RendererTest, ACopiedObjectStartsFromTheSharedMaterialsAgain) {
    SkinnedMeshRenderer* original = MakeKnife("Knife");
    original->sortingOrder = 3;
    original->material()->SetColor(kRed);

    Object* copy = engine.Instantiate(original->object());
    auto* r = copy->GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sortingOrder, 3);
    ASSERT_EQ(r->sharedMaterials.size(), 2u);
    EXPECT_FALSE(r->hasOwnMaterials());
    EXPECT_EQ(r->material()->color(), Color::White());
    EXPECT_NE(r->material(), original->material());
}

TEST_F(RendererTest, AMeshFilterSuppliesTheDrawnMesh) {
    const Mesh* cube = BuiltinMesh("builtin:cube");
    const Mesh* quad = BuiltinMesh("builtin:quad");
    Object* o = engine.CreateObject("Box");
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = quad;
    EXPECT_EQ(r->drawnMesh(), quad);
    o->AddComponent<MeshFilter>()->mesh = cube;
    EXPECT_EQ(r->drawnMesh(), cube);
}

}  // namespace
