#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/mesh_filter.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "meshutility/mesh_cache.h"
#include "meshutility/skinned_mesh_recolorable.h"
#include "meshutility/vertex_streams_recolorable.h"

using namespace engine;
using Pendrel::Runtime::MeshUtility::ColorHex;
using Pendrel::Runtime::MeshUtility::SkinnedMeshRecolorable;
using Pendrel::Runtime::MeshUtility::VertexStreamsRecolorable;

namespace {

const Color kRed{1, 0, 0, 1};
const Color kBlue{0, 0, 1, 1};
const Color kHalf{0.5f, 0.5f, 0.5f, 0.5f};

// Submesh i uses vertices 2i, 2i+1, 2i+2: neighbours share one vertex, the last is unused.
std::unique_ptr<Mesh> Strip(int submeshes, const char* name) {
    auto m = std::make_unique<Mesh>();
    m->name = name;
    for (int v = 0; v < 2 * submeshes + 2; ++v) m->positions.emplace_back(v, 0, 0);
    for (int i = 0; i < submeshes; ++i)
        m->submeshes.push_back({{static_cast<uint32_t>(2 * i), static_cast<uint32_t>(2 * i + 1), static_cast<uint32_t>(2 * i + 2)}});
    return m;
}

class RecolorTest : public ::testing::Test {
protected:
    SkinnedMeshRecolorable* MakeSkinned(const Mesh* source, std::optional<std::vector<SkinnedMeshRecolorable::Colors>> colors,
                                        bool withRenderer = true, const Mesh* authored = nullptr) {
        Object* o = engine.CreateObject("Model");
        o->SetActive(false);
        auto* r = o->AddComponent<SkinnedMeshRenderer>();
        r->mesh = authored ? authored : source;
        auto* c = o->AddComponent<SkinnedMeshRecolorable>();
        if (withRenderer) c->renderer = r;
        c->originMesh = source;
        c->colors = std::move(colors);
        o->SetActive(true);
        return c;
    }
    const Mesh* DrawnBy(const SkinnedMeshRecolorable* c) {
        return c->object().GetComponent<SkinnedMeshRenderer>()->drawnMesh();
    }

    Engine engine;
    std::vector<std::unique_ptr<Mesh>> meshesKept_;  // cached copies are keyed by their address
};

TEST(ColorKeyTest, ChannelsAreRoundedClampedAndWrittenAsUppercaseHex) {
    struct Case {
        Color c;
        const char* hex;
    } cases[] = {
        {{1, 0, 0, 1}, "FF0000FF"},
        {{0.5f, 0.5f, 0.5f, 0.5f}, "80808080"},
        {{2.0f, -1.0f, 0.999f, 0.0039f}, "FF00FF01"},
        {{0.0f, 0.1f, 0.2f, 0.3f}, "001A334D"},
    };
    for (const Case& k : cases) EXPECT_EQ(ColorHex(k.c), k.hex);
}

TEST(VertexSetsTest, DistinctVerticesInOrderOfFirstUseOrSorted) {
    Mesh m;
    for (int v = 0; v < 5; ++v) m.positions.emplace_back(v, 0, 0);
    m.submeshes.push_back({{4, 1, 4, 1, 0, 3}});
    m.submeshes.push_back({});
    EXPECT_EQ(SkinnedMeshRecolorable::OneVertexArrPerSubmesh(m, false), (std::vector<std::vector<int>>{{4, 1, 0, 3}, {}}));
    EXPECT_EQ(VertexStreamsRecolorable::OneVertexArrPerSubmesh(m, true), (std::vector<std::vector<int>>{{0, 1, 3, 4}, {}}));
}

TEST_F(RecolorTest, EqualColourListsShareOneMeshAndADifferentColourMakesAnother) {
    auto source = Strip(2, "Tomato");
    const std::vector<SkinnedMeshRecolorable::Colors> list{{kRed, kHalf}, {kBlue, kHalf}};
    auto* a = MakeSkinned(source.get(), list);
    auto* b = MakeSkinned(source.get(), list);
    auto other = list;
    other[1].baseColor = kRed;
    auto* c = MakeSkinned(source.get(), other);
    ASSERT_TRUE(a->Instantiated());
    EXPECT_EQ(a->ColorMesh(), b->ColorMesh());
    EXPECT_NE(a->ColorMesh(), c->ColorMesh());
    EXPECT_NE(a->ColorMesh(), source.get()) << "the source mesh is never written";
    EXPECT_TRUE(source->colors.empty());
    EXPECT_EQ(DrawnBy(a), a->ColorMesh());
    EXPECT_EQ(a->ColorKey(), "FF0000FF80808080" "0000FFFF80808080");
    // Named after the source and the first component's identity.
    EXPECT_EQ(a->ColorMesh()->name.rfind("Tomato ", 0), 0u) << a->ColorMesh()->name;
}

TEST_F(RecolorTest, TheColourListIsFittedToTheSubmeshCount) {
    struct Case {
        const char* what;
        std::optional<std::vector<SkinnedMeshRecolorable::Colors>> stored;
        std::vector<SkinnedMeshRecolorable::Colors> fitted;
    };
    const SkinnedMeshRecolorable::Colors red{kRed, kHalf}, blue{kBlue, kRed}, white{};
    const Case cases[] = {
        {"one entry for three submeshes repeats it", std::vector{red}, {red, red, red}},
        {"a longer list is cut", std::vector{red, blue, red, blue, blue}, {red, blue, red}},
        {"a shorter list repeats its last entry", std::vector{blue, red}, {blue, red, red}},
        {"an empty list starts with a default entry", std::vector<SkinnedMeshRecolorable::Colors>{}, {white, white, white}},
        {"no list: defaults, one per submesh", std::nullopt, {white, white, white}},
    };
    int n = 0;
    for (const Case& k : cases) {
        auto source = Strip(3, "Pepper");
        auto* c = MakeSkinned(source.get(), k.stored);
        ASSERT_EQ(c->SubMeshCount(), 3) << k.what;
        std::vector<SkinnedMeshRecolorable::Colors> got;
        for (int i = 0; i < c->SubMeshCount(); ++i) got.push_back((*c)[i]);
        EXPECT_EQ(got, k.fitted) << k.what;
        ++n;
        meshesKept_.push_back(std::move(source));
    }
    EXPECT_EQ(n, 5);
}

TEST_F(RecolorTest, ASharedVertexTakesTheHigherSubmeshAndAnUnusedOneKeepsZeros) {
    auto source = Strip(2, "Carrot");  // vertex 2 is in both submeshes, vertex 5 in none
    auto* c = MakeSkinned(source.get(), std::vector<SkinnedMeshRecolorable::Colors>{{kRed, kHalf}, {kBlue, kRed}});
    const Mesh& m = *c->ColorMesh();
    ASSERT_EQ(m.colors.size(), 6u);
    EXPECT_EQ(m.colors[0], kRed);
    EXPECT_EQ(m.colors[2], kBlue);
    EXPECT_EQ(m.uvs[2][2], Vec4(1, 0, 0, 1));
    EXPECT_EQ(m.uvs[2][1], Vec4(0.5f));
    EXPECT_EQ(m.colors[5], Color(0, 0, 0, 0));
    EXPECT_EQ(m.uvs[2][5], Vec4(0.0f));
}

TEST_F(RecolorTest, SpecularRecolourReachesEveryComponentSharingTheMesh) {
    auto source = Strip(2, "Lemon");
    const std::vector<SkinnedMeshRecolorable::Colors> list{{kRed, kHalf}, {kBlue, kHalf}};
    auto* a = MakeSkinned(source.get(), list);
    auto* b = MakeSkinned(source.get(), list);
    const uint64_t before = a->ColorMesh()->version();
    a->RuntimeRecolorSpecular(0, kBlue);
    EXPECT_EQ(a->ColorMesh(), b->ColorMesh());
    EXPECT_EQ(b->ColorMesh()->uvs[2][0], Vec4(0, 0, 1, 1));
    EXPECT_GT(a->ColorMesh()->version(), before) << "sent to the graphics device again";
    EXPECT_EQ(a->ColorKey(), b->ColorKey()) << "the key is not recomputed";
}

TEST_F(RecolorTest, BaseRecolourSwapsMeshesAndRestoringTheColourFindsTheFirstOne) {
    auto source = Strip(2, "Apple");
    auto* c = MakeSkinned(source.get(), std::vector<SkinnedMeshRecolorable::Colors>{{kRed, kHalf}, {kBlue, kHalf}});
    const Mesh* made = c->ColorMesh();
    c->RuntimeRecolorBase(0, kBlue);
    const Mesh* blue = c->ColorMesh();
    EXPECT_NE(blue, made);
    EXPECT_EQ(DrawnBy(c), blue);
    EXPECT_EQ(blue->colors[0], kBlue);
    EXPECT_TRUE(blue->uvs[2].empty()) << "a fresh copy keeps the source's own channel 2";
    c->RuntimeRecolorBase(0, kRed);
    EXPECT_EQ(c->ColorMesh(), made);
    EXPECT_EQ(DrawnBy(c), made);
}

TEST_F(RecolorTest, TheStreamsAreSizedByTheRecolouredMeshWhateverTheRendererWasAuthoredWith) {
    // The source has 6 vertices; the renderer was authored with a mesh of 10.
    auto source = Strip(2, "Apple");
    auto authored = Strip(4, "Whole apple");
    auto* c = MakeSkinned(source.get(), std::vector<SkinnedMeshRecolorable::Colors>{{kRed, kHalf}, {kBlue, kHalf}}, true,
                          authored.get());
    const Mesh* made = c->ColorMesh();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(DrawnBy(c), made);
    EXPECT_EQ(made->colors.size(), source->vertexCount());
    EXPECT_EQ(made->uvs[2].size(), source->vertexCount());
    EXPECT_EQ(made->Validate(), "") << "the recoloured mesh can be drawn";
    c->RuntimeRecolorSpecular(1, kRed);
    c->RuntimeRecolorBase(0, kBlue);
    EXPECT_EQ(c->ColorMesh()->Validate(), "");
}

TEST_F(RecolorTest, WithoutARendererNothingHappensAndWithoutASourceMeshItWarns) {
    auto source = Strip(1, "Cucumber");
    auto* quiet = MakeSkinned(source.get(), std::nullopt, false);
    EXPECT_FALSE(quiet->Instantiated());
    EXPECT_FALSE(quiet->colors.has_value());

    LogCapture log;
    Object* o = engine.CreateObject("NoMesh");
    o->SetActive(false);
    auto* r = o->AddComponent<SkinnedMeshRenderer>();
    auto* c = o->AddComponent<SkinnedMeshRecolorable>();
    c->renderer = r;
    o->SetActive(true);
    EXPECT_FALSE(c->Instantiated());
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Lines()[0].text, "No mesh selected");
}

TEST_F(RecolorTest, VertexStreamsLeaveTheMeshAloneAndAreSharedByColour) {
    auto source = Strip(2, "Board");
    auto make = [&](Color second) {
        Object* o = engine.CreateObject("Plain");
        o->SetActive(false);
        auto* f = o->AddComponent<MeshFilter>();
        f->mesh = source.get();
        auto* r = o->AddComponent<MeshRenderer>();
        auto* c = o->AddComponent<VertexStreamsRecolorable>();
        c->filter = f;
        c->renderer = r;
        c->colors = std::vector<VertexStreamsRecolorable::Colors>{{"top", kRed, kHalf}, {"side", second, kHalf}};
        o->SetActive(true);
        return c;
    };
    auto* a = make(kBlue);
    auto* b = make(kBlue);
    auto* c = make(kRed);
    EXPECT_EQ(a->VertexStreamsMesh(), b->VertexStreamsMesh());
    EXPECT_NE(a->VertexStreamsMesh(), c->VertexStreamsMesh());
    EXPECT_EQ(a->object().GetComponent<MeshRenderer>()->additionalVertexStreams, a->VertexStreamsMesh());
    const Mesh& s = *a->VertexStreamsMesh();
    EXPECT_EQ(s.positions, source->positions);
    EXPECT_TRUE(s.submeshes.empty()) << "positions and the two streams only";
    EXPECT_EQ(s.colors[2], kBlue);
    EXPECT_TRUE(source->colors.empty());
    EXPECT_EQ(a->SubMeshCount(), 2);
    EXPECT_EQ(VertexStreamsRecolorable::baseColorName, "_BaseColor");
    EXPECT_EQ(VertexStreamsRecolorable::specularColorName, "_SpecColor");

    Object* bare = engine.CreateObject("NoFilter");
    auto* none = bare->AddComponent<VertexStreamsRecolorable>();
    EXPECT_EQ(none->SubMeshCount(), 0);
    EXPECT_EQ(none->VertexStreamsMesh(), nullptr);
}

}  // namespace
