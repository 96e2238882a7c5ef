// What the GL backend draws for a camera and in which order, checked without a GPU.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_types.h"
#include "engine/render/skinned_mesh_renderer.h"

using namespace engine;

namespace {

// Each submesh is the same single triangle over three shared vertices. The tests look at how many
// draw items come out and with which material, so the shape is of no account.
Mesh MeshWithSubmeshes(int count) {
    Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < count; ++i) m.submeshes.push_back({{0, 1, 2}});
    return m;
}

// Offers a scene with one camera at the origin looking along +z, so an object placed at {0, 0, z}
// has z as its distance. Nothing here needs a GL context, because the draw list is plain data.
class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        camera = engine.CreateObject("Camera")->AddComponent<Camera>();
        opaque.SetShader("lit");
        transparent.SetShader("unlit");
        transparent.SetRenderQueue(3000);
        decalMaterial.SetShader("decal");
    }

    // The renderer stores the addresses of the mesh and the material, so both must outlive each
    // Collect() that follows. A null m is a legal empty slot.
    MeshRenderer* AddRenderer(const char* name, const Vec3& position, const Material* m) {
        Object* o = engine.CreateObject(name);
        o->transform().localPosition = position;
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = &cube;
        r->sharedMaterials = {m};
        return r;
    }

    // Starts from an empty vector on each call, so two results in one test can be compared without
    // leftovers from the first.
    std::vector<DrawItem> Collect() {
        std::vector<DrawItem> items;
        CollectDrawItems(engine, *camera, items);
        return items;
    }

    Engine engine;
    Camera* camera = nullptr;
    Mesh cube = MeshWithSubmeshes(1);
    Material opaque, transparent, decalMaterial;
};

TEST_F(DrawListTest, BaseCamerasGoByDepthEachFollowedByTheOverlaysOnItsStack) {
    camera->depth = 5;
    auto* early = engine.CreateObject("Early")->AddComponent<Camera>();
    early->depth = -1;
    auto* overlay = engine.CreateObject("Overlay")->AddComponent<Camera>();
    overlay->renderType = CameraRenderType::Overlay;
    auto* stray = engine.CreateObject("Stray overlay")->AddComponent<Camera>();
    stray->renderType = CameraRenderType::Overlay;
    auto* off = engine.CreateObject("Off")->AddComponent<Camera>();
    off->SetEnabled(false);
    auto* offOverlay = engine.CreateObject("Off overlay")->AddComponent<Camera>();
    offOverlay->renderType = CameraRenderType::Overlay;
    offOverlay->object().SetActive(false);
    // Expected: early (depth -1) with stray, then camera (depth 5) with overlay. The disabled
    // camera and the overlay on an inactive object drop out, although offOverlay is on a stack. If
    // stray's own stack counted, overlay would also turn up right after stray.
    camera->cameraStack = {overlay, offOverlay};
    early->cameraStack = {stray};
    stray->cameraStack = {overlay};  // an overlay's own stack means nothing

    std::vector<Camera*> order;
    CollectCameras(order);
    EXPECT_EQ(order, (std::vector<Camera*>{early, stray, camera, overlay}));
}

TEST_F(DrawListTest, SharedMaterialsAreDrawnUntilTheRendererHasItsOwnAndNoneAreMadeForDrawing) {
    MeshRenderer* r = AddRenderer("Thing", {0, 0, 5}, &opaque);
    auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].material, &opaque);
    // Collecting must read the shared list and not call material(), which gives the renderer its
    // own copy as a side effect. Otherwise each drawn object would end up with a private material.
    EXPECT_FALSE(r->hasOwnMaterials());

    Material* own = r->material();
    items = Collect();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].material, own);
}

TEST_F(DrawListTest, EachSubmeshTakesItsMaterialAndExtraSubmeshesTakeTheLast) {
    struct Case {
        int submeshes;
        int materials;
        std::vector<int> expected;  // material index per drawn submesh
    };
    // The material index is the smaller of the submesh index and the last material index. With 3
    // submeshes and 2 materials that gives 0, 1, 1; with 1 submesh and 2 materials the second
    // material goes unused.
    const Case cases[] = {{3, 2, {0, 1, 1}}, {1, 2, {0}}, {2, 2, {0, 1}}, {2, 1, {0, 0}}};
    Material m[2];
    for (const Case& c : cases) {
        // A new engine for each case keeps the renderers of earlier cases out of the list, so the
        // item count can be compared with the submesh count directly.
        Engine e;
        auto* cam = e.CreateObject("Camera")->AddComponent<Camera>();
        Mesh mesh = MeshWithSubmeshes(c.submeshes);
        auto* r = e.CreateObject("Knife")->AddComponent<SkinnedMeshRenderer>();
        r->mesh = &mesh;
        for (int i = 0; i < c.materials; ++i) r->sharedMaterials.push_back(&m[i]);
        std::vector<DrawItem> items;
        CollectDrawItems(e, *cam, items);
        ASSERT_EQ(items.size(), c.expected.size()) << c.submeshes << " submeshes, " << c.materials << " materials";
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].submesh, i);
            EXPECT_EQ(items[i].material, &m[c.expected[i]]) << "submesh " << i;
        }
    }
}

TEST_F(DrawListTest, WhatIsNotOnScreenIsLeftOut) {
    // Each entry spoils one condition of an otherwise visible renderer. They cover the object's
    // state, the renderer's, the camera's mask and missing data, and the last three would lead to
    // a null or empty access if they were let through.
    const std::pair<const char*, std::function<void(MeshRenderer&)>> cases[] = {
        {"inactive parent",
         [this](MeshRenderer& r) {
             Object* parent = engine.CreateObject("Parent");
             r.transform().SetParent(&parent->transform());
             parent->SetActive(false);
         }},
        {"disabled renderer", [](MeshRenderer& r) { r.SetEnabled(false); }},
        {"layer outside the culling mask",
         [this](MeshRenderer& r) {
             r.object().layer = 5;
             // Clears bit 5 and leaves the other layers on, so the object on layer 5 is the one
             // that disappears.
             camera->cullingMask = ~(1 << 5);
         }},
        {"no mesh", [](MeshRenderer& r) { r.mesh = nullptr; }},
        {"no materials", [](MeshRenderer& r) { r.sharedMaterials.clear(); }},
        {"empty material slot", [](MeshRenderer& r) { r.sharedMaterials = {nullptr}; }},
    };
    for (const auto& [name, breakIt] : cases) {
        MeshRenderer* r = AddRenderer(name, {0, 0, 5}, &opaque);
        // Proves the renderer is visible before it is spoiled; without this an empty list
        // afterwards could have some other cause.
        ASSERT_EQ(Collect().size(), 1u) << name;
        breakIt(*r);
        EXPECT_TRUE(Collect().empty()) << name;
        engine.Destroy(&r->object());
        // The parent made by the first case has to go too. It is reached through r after Destroy,
        // which relies on the object staying in memory until the Frame call below removes it.
        if (Object* parent = r->object().parent()) engine.Destroy(parent);
        engine.Frame(1.0f / 60);
        // The camera is shared by all cases, so its mask goes back to all bits set; otherwise the
        // change made by the culling case would carry over.
        camera->cullingMask = -1;
    }
}

TEST_F(DrawListTest, ObjectsThatSurviveSceneLoadsAreDrawnToo) {
    MeshRenderer* r = AddRenderer("Kept", {0, 0, 5}, &opaque);
    engine.DontDestroyOnLoad(&r->object());
    // The object has left the ordinary scene for the persistent one, so the collector has to walk
    // both to find it.
    ASSERT_EQ(r->object().scene(), &engine.persistentScene());
    EXPECT_EQ(Collect().size(), 1u);
}

TEST_F(DrawListTest, OpaqueFrontToBackThenTransparentByQueueSortingOrderAndBackToFront) {
    Material backdrop;
    backdrop.SetShader("gradient");
    backdrop.SetRenderQueue(1000);
    Material faded;  // opaque queue, but its colour is see-through
    // The queue is left at its default and alpha 0.5 alone makes the material transparent. It is
    // therefore blended, but still ahead of the queue 3000 glass.
    faded.SetColor(Color(1, 1, 1, 0.5f));
    AddRenderer("Far", {0, 0, 10}, &opaque);
    AddRenderer("Near", {0, 0, 2}, &opaque);
    AddRenderer("Backdrop", {0, 0, 20}, &backdrop)->sortingOrder = -10;
    AddRenderer("Glass far", {0, 0, 9}, &transparent);
    AddRenderer("Glass near", {0, 0, 3}, &transparent);
    AddRenderer("Glass on top", {0, 0, 1}, &transparent)->sortingOrder = 1;
    AddRenderer("Faded", {0, 0, 4}, &faded);
    Object* line = engine.CreateObject("Line");
    line->transform().localPosition = {0, 0, 6};
    line->AddComponent<DecalProjector>()->material = &decalMaterial;

    const auto items = Collect();
    std::vector<long> distances;
    std::vector<bool> transparency;
    for (const DrawItem& i : items) {
        // All eight distances differ when rounded, so each number identifies one object and the
        // list of numbers is the draw order. Rounding also absorbs the decal's small lift above
        // its object.
        distances.push_back(std::lround(i.distance));
        transparency.push_back(i.transparent);
    }
    // Backdrop (queue 1000), opaque near to far; then queue 2000 blended (the faded one and
    // the decal, far to near), then queue 3000 by sorting order, far to near.
    EXPECT_EQ(distances, (std::vector<long>{20, 2, 10, 6, 4, 9, 3, 1}));
    EXPECT_EQ(transparency, (std::vector<bool>{false, false, false, true, true, true, true, true}));
    EXPECT_EQ(items[3].kind, DrawItem::Kind::Decal);
}

TEST_F(DrawListTest, ModelMatricesFollowTheParentChain) {
    Object* parent = engine.CreateObject("Board");
    parent->transform().localPosition = {1, 2, 3};
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().localScale = {2, 2, 2};
    MeshRenderer* r = AddRenderer("Body", {0, 0, 0}, &opaque);
    // Parenting comes before the local position is set, so {0, 0.5, 1} is measured in the parent's
    // turned and doubled space. The matrix must then carry the parent's move, turn and scale as
    // well as the child's own offset.
    r->transform().SetParent(&parent->transform(), false);
    r->transform().localPosition = {0, 0.5f, 1};

    const auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    const Mat4 expected = r->transform().LocalToWorld();
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(items[0].model[c][k], expected[c][k], 1e-5f) << c << "," << k;
}

TEST_F(DrawListTest, ADecalLiesFlatInItsXzPlaneSizedByItsBoxJustAboveItsObject) {
    Object* line = engine.CreateObject("Line");
    line->transform().localPosition = {0, 0.01f, 4};
    auto* d = line->AddComponent<DecalProjector>();
    d->material = &decalMaterial;
    d->size = {0.92f, 0.2f, 0.14f};
    d->fadeFactor = 0.25f;
    // The sorting order belongs to the renderer, which exists here because the line is active; the
    // fade factor and the size belong to the projector.
    d->renderer()->sortingOrder = 3;

    const auto items = Collect();
    ASSERT_EQ(items.size(), 1u);
    const DrawItem& item = items[0];
    EXPECT_EQ(item.material, d->renderer()->material()) << "the decal's own material, not the asset";
    EXPECT_EQ(item.sortingOrder, 3);
    EXPECT_FLOAT_EQ(item.opacity, 0.25f);
    // The quad's corner (0.5, 0.5) in its own xy plane.
    const Vec3 corner(item.model * Vec4(0.5f, 0.5f, 0, 1));
    // Half the box's x size is 0.92 / 2 = 0.46. In z, half of 0.14 is added to the object's 4,
    // giving 4.07. The height must lie above the object's 0.01 but by less than 0.01, enough to
    // clear the surface without visibly floating.
    EXPECT_NEAR(corner.x, 0.46f, 1e-5f);
    EXPECT_NEAR(corner.z, 4.07f, 1e-5f);
    EXPECT_GT(corner.y, 0.01f);
    EXPECT_LT(corner.y, 0.02f);
    // Facing up: the quad's normal (0, 0, −1) turns to +y.
    const Vec3 normal(item.model * Vec4(0, 0, -1, 0));
    EXPECT_GT(normal.y, 0.0f);

    line->SetActive(false);
    EXPECT_TRUE(Collect().empty()) << "an inactive decal has no renderer and draws nothing";
}

TEST_F(DrawListTest, TransparencyComesFromTheQueueOrTheColoursAlpha) {
    struct Case {
        int queue;
        float alpha;
        bool transparent;
    };
    // Queue 2999 is still opaque and 3000 is not. Alpha counts whatever the queue: 0.99 is already
    // enough, and alpha 0 makes even a queue 1000 material transparent.
    const Case cases[] = {{2000, 1, false}, {2999, 1, false}, {3000, 1, true}, {2000, 0.99f, true}, {1000, 0, true}};
    for (const Case& c : cases) {
        Material m;
        m.SetRenderQueue(c.queue);
        m.SetColor(Color(1, 1, 1, c.alpha));
        EXPECT_EQ(IsTransparentMaterial(m), c.transparent) << c.queue << " " << c.alpha;
    }
}

// Dividing by w turns clip coordinates into the range -1 to 1 on each axis for what is in view,
// with x to the right, y up and z growing with distance. The point must not lie in the camera's
// own plane, where w is 0.
Vec3 ToScreen(const Camera& cam, const Vec3& world, float aspect) {
    const Vec4 clip = CameraProjectionMatrix(cam, aspect) * CameraViewMatrix(cam) * Vec4(world, 1);
    return Vec3(clip) / clip.w;
}

TEST_F(DrawListTest, TheStageCameraSeesAheadWithRightOnTheRightAndUpOnTop) {
    // The stage camera: raised, behind the knife, pitched down, looking along +z.
    camera->transform().localPosition = {0, 3.2f, -3.6f};
    camera->transform().SetLocalEulerAngles({38, 0, 0});
    camera->fieldOfView = 55;
    const float aspect = 540.0f / 960.0f;
    const Vec3 eye = camera->transform().position();
    const Vec3 ahead = eye + camera->transform().forward() * 5.0f;

    const Vec3 centre = ToScreen(*camera, ahead, aspect);
    EXPECT_NEAR(centre.x, 0, 1e-4f);
    EXPECT_NEAR(centre.y, 0, 1e-4f);
    EXPECT_GT(centre.z, -1);
    EXPECT_LT(centre.z, 1);
    EXPECT_GT(ToScreen(*camera, ahead + Vec3(1, 0, 0), aspect).x, 0.1f) << "world +x is on the right";
    EXPECT_GT(ToScreen(*camera, ahead + camera->transform().up(), aspect).y, 0.1f) << "the camera's up is on top";
    // The knife at the origin is below the middle of the screen, a far board above it.
    EXPECT_LT(ToScreen(*camera, {0, 0, 0}, aspect).y, 0);
    EXPECT_GT(ToScreen(*camera, {0, 0, 12}, aspect).y, 0);
    // Depth grows with distance.
    EXPECT_LT(ToScreen(*camera, ahead, aspect).z, ToScreen(*camera, ahead + camera->transform().forward(), aspect).z);
}

TEST_F(DrawListTest, OrthographicSizeIsHalfTheViewHeight) {
    camera->orthographic = true;
    camera->orthographicSize = 2;
    // Size 2 gives a half height of 2, and aspect 1.5 gives a half width of 3, so the point (3, 2)
    // lands exactly on the corner (1, 1). Its depth doesn't matter without perspective.
    const Vec3 corner = ToScreen(*camera, {2 * 1.5f, 2, 10}, 1.5f);
    EXPECT_NEAR(corner.x, 1, 1e-5f);
    EXPECT_NEAR(corner.y, 1, 1e-5f);
}

// A zero near plane, a far plane behind it, a zero field of view and a zero aspect would each lead
// to a division by zero or an inverted range if used as they are.
TEST_F(DrawListTest, UnusableCameraSettingsStillGiveAFiniteProjection) {
    camera->nearClipPlane = 0;
    camera->farClipPlane = -5;
    camera->fieldOfView = 0;
    const Mat4 p = CameraProjectionMatrix(*camera, 0.0f);
    for (int c = 0; c < 4; ++c)
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(p[c][k]));
    const Vec3 ahead = ToScreen(*camera, {0, 0, 5}, 1.0f);
    EXPECT_NEAR(ahead.x, 0, 1e-5f);
    // Being finite is not enough: whatever planes replace the unusable ones must still enclose a
    // point 5 units ahead.
    EXPECT_GT(ahead.z, -1);
    EXPECT_LT(ahead.z, 1);
}

}  // namespace
