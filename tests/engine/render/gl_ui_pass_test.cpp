// The interface pass drawing UI draw data into a real context, read back through the
// screenshot. Skipped where no OpenGL 3.3 context can be made.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl_backend.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/render_types.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_data.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_draw_list.h"
#include "gl_test_context.h"
#include "render_test_support.h"

using namespace engine;

namespace {

constexpr int kSize = 64;

// Hands the pass whatever the test put in.
class FixedSource final : public UiDrawSource {
public:
    UiDrawData data;
    int builds = 0;
    Vec2 lastDrawable{0, 0};
    const UiDrawData& BuildUi(Engine&, Vec2 drawableSize) override {
        ++builds;
        lastDrawable = drawableSize;
        return data;
    }
    // A rectangle from min to max (pixels) in a premultiplied colour, with the whole texture.
    void Quad(Vec2 min, Vec2 max, Color c, const Texture* texture = nullptr) {
        const Color p{c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        const auto first = static_cast<uint32_t>(data.quadCount());
        data.vertices.push_back({min, {0, 0}, p});
        data.vertices.push_back({{max.x, min.y}, {1, 0}, p});
        data.vertices.push_back({max, {1, 1}, p});
        data.vertices.push_back({{min.x, max.y}, {0, 1}, p});
        if (!data.batches.empty() && data.batches.back().texture == texture) {
            ++data.batches.back().quadCount;
        } else {
            data.batches.push_back({texture, first, 1});
        }
    }
};

class GlUiPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        const render_test::GlContext& gl = render_test::GlContext::Get();
        if (!gl.context) GTEST_SKIP() << "no OpenGL 3.3 context: " << gl.why;
        SDL_GL_MakeCurrent(gl.window, gl.context);
        RegisterRenderTypes();
        std::string error;
        backend = GlBackend::Create(error);
        ASSERT_NE(backend, nullptr) << error;
        backend->SetViewportSize(kSize, kSize);
        auto owned = std::make_unique<FixedSource>();
        source = owned.get();
        source->data.screenSize = Vec2(kSize, kSize);
        backend->SetUiSource(std::move(owned));
        Camera* camera = engine.CreateObject("Camera")->AddComponent<Camera>();
        camera->clearColor = Color{0, 0, 1, 1};
    }
    void TearDown() override {
        RenderQuality::SetRenderScale(1.0f);
        backend.reset();
    }

    // Draws one frame and reads it back; pixels are addressed from the top left.
    void Draw() {
        backend->DrawFrame(engine);
        std::string error;
        const std::string path = dir / "frame.png";
        ASSERT_TRUE(backend->SaveScreenshot(path, error)) << error;
        frame = Texture::LoadPng(path, error);
        ASSERT_NE(frame, nullptr) << error;
    }
    // From the bottom left, as the UI's coordinates go.
    Color32 At(int x, int y) const { return frame->GetPixel(x, kSize - 1 - y); }

    render_test::TempDir dir;
    Engine engine;
    std::unique_ptr<GlBackend> backend;
    FixedSource* source = nullptr;
    std::unique_ptr<Texture> frame;
};

}  // namespace

TEST_F(GlUiPassTest, AQuadCoversExactlyItsPixelsOverTheSceneAtEveryRenderScale) {
    source->Quad({10, 20}, {30, 50}, Color{1, 0, 0, 1});
    for (float scale : {1.0f, 0.5f}) {
        RenderQuality::SetRenderScale(scale);
        Draw();
        const std::string at = "render scale " + std::to_string(scale);
        EXPECT_EQ(At(10, 20), (Color32{255, 0, 0, 255})) << at;
        EXPECT_EQ(At(29, 49), (Color32{255, 0, 0, 255})) << at;
        // Its edges are sharp: the interface is drawn at full resolution after the blit.
        EXPECT_EQ(At(9, 20), (Color32{0, 0, 255, 255})) << at;
        EXPECT_EQ(At(30, 49), (Color32{0, 0, 255, 255})) << at;
        EXPECT_EQ(At(10, 19), (Color32{0, 0, 255, 255})) << at;
        EXPECT_EQ(At(10, 50), (Color32{0, 0, 255, 255})) << at;
        EXPECT_EQ(backend->uiDrawCalls(), 1);
    }
    EXPECT_EQ(source->lastDrawable, Vec2(kSize, kSize));
}

TEST_F(GlUiPassTest, PremultipliedColoursBlendOverWhatIsThere) {
    source->Quad({0, 0}, {kSize, kSize}, Color{1, 0, 0, 0.5f});
    Draw();
    const Color32 c = At(32, 32);
    EXPECT_NEAR(c.r, 128, 2);
    EXPECT_EQ(c.g, 0);
    EXPECT_NEAR(c.b, 128, 2);
}

TEST_F(GlUiPassTest, OneDrawCallPerRunOfTheSameTexture) {
    // A straight-alpha texture: left half opaque green, right half clear.
    std::vector<uint8_t> px(2 * 1 * 4, 0);
    px[1] = 255;
    px[3] = 255;
    px[5] = 255;  // green but fully transparent: must not show
    Texture texture(2, 1, px);
    for (int i = 0; i < 5; ++i)
        source->Quad({static_cast<float>(i * 12), 0}, {static_cast<float>(i * 12 + 10), 10}, Color{1, 1, 1, 1}, &texture);
    Draw();
    EXPECT_EQ(backend->uiDrawCalls(), 1);
    EXPECT_EQ(backend->uiQuads(), 5u);
    EXPECT_EQ(At(2, 5), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(At(8, 5), (Color32{0, 0, 255, 255}));  // the clear half leaves the scene

    // White rectangles between textured ones break the run: texture, white, texture.
    source->Quad({0, 30}, {10, 40}, Color{1, 1, 1, 1});
    source->Quad({20, 30}, {30, 40}, Color{1, 1, 1, 1}, &texture);
    Draw();
    EXPECT_EQ(backend->uiDrawCalls(), 3);
    EXPECT_EQ(At(5, 35), (Color32{255, 255, 255, 255}));

    // Nothing to draw, no draw call.
    source->data.vertices.clear();
    source->data.batches.clear();
    Draw();
    EXPECT_EQ(backend->uiDrawCalls(), 0);
    EXPECT_EQ(At(5, 35), (Color32{0, 0, 255, 255}));
}

TEST_F(GlUiPassTest, AnOverlayCameraDrawsOverTheInterfaceOnlyWhenItSaysSo) {
    // The base camera clears to blue; an overlay on its stack sees only layer 5, where a red
    // quad covers the middle; the interface covers the whole window in green.
    Camera* base = nullptr;
    for (const auto& h : Camera::allCameras()) base = h.get();
    ASSERT_NE(base, nullptr);
    Object* o = engine.CreateObject("Overlay");
    auto* overlay = o->AddComponent<Camera>();
    overlay->renderType = CameraRenderType::Overlay;
    overlay->cullingMask = 1 << 5;
    base->cullingMask = ~(1 << 5);
    base->cameraStack = {Handle<Camera>(overlay)};
    Material red;
    red.SetShader("unlit");
    red.SetColor(Color{1, 0, 0, 1});
    Object* q = engine.CreateObject("Quad");
    q->layer = 5;
    q->transform().localPosition = Vec3(0, 0, 3);
    auto* r = q->AddComponent<MeshRenderer>();
    r->mesh = BuiltinMesh("builtin:quad");
    r->sharedMaterials = {&red};
    source->Quad({0, 0}, {kSize, kSize}, Color{0, 1, 0, 1});
    for (float scale : {1.0f, 0.5f}) {
        RenderQuality::SetRenderScale(scale);
        const std::string at = "render scale " + std::to_string(scale);
        overlay->drawOverInterface = false;
        Draw();
        EXPECT_EQ(At(kSize / 2, kSize / 2), (Color32{0, 255, 0, 255})) << at << ": under the interface";
        overlay->drawOverInterface = true;
        Draw();
        EXPECT_EQ(At(kSize / 2, kSize / 2), (Color32{255, 0, 0, 255})) << at << ": over the interface";
        EXPECT_EQ(At(1, 1), (Color32{0, 255, 0, 255})) << at << ": the interface around it";
    }
}

TEST_F(GlUiPassTest, ATextureChangedInPlaceIsSentAgain) {
    Texture texture(1, 1, {255, 0, 0, 255});
    source->Quad({0, 0}, {kSize, kSize}, Color{1, 1, 1, 1}, &texture);
    Draw();
    EXPECT_EQ(At(5, 5), (Color32{255, 0, 0, 255}));
    uint8_t* p = texture.mutablePixels();
    p[0] = 0;
    p[1] = 255;
    texture.MarkChanged();
    Draw();
    EXPECT_EQ(At(5, 5), (Color32{0, 255, 0, 255}));
}

TEST_F(GlUiPassTest, ACoverageTextureIsWhiteWithItsCoverageAsAlphaAlsoWhereItIsDrawnSmaller) {
    // Left texel covered, right one clear: full size, then squeezed into one pixel, where
    // the half coverage must give half white (no dark fringe from the clear texel).
    Texture coverage;
    coverage.Resize(2, 1, Texture::Format::Coverage8);
    coverage.mutablePixels()[0] = 255;
    coverage.MarkChanged();
    source->Quad({0, 0}, {2, 1}, Color{1, 1, 1, 1}, &coverage);
    source->Quad({10, 10}, {11, 11}, Color{1, 1, 1, 1}, &coverage);
    source->Quad({20, 20}, {22, 21}, Color{1, 0.5f, 0, 1}, &coverage);
    Draw();
    EXPECT_EQ(At(0, 0), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(At(1, 0), (Color32{0, 0, 255, 255}));
    const Color32 half = At(10, 10);
    EXPECT_NEAR(half.r, 128, 3);
    EXPECT_NEAR(half.g, 128, 3);
    EXPECT_NEAR(half.b, 255, 3);
    EXPECT_EQ(At(20, 20), (Color32{255, 128, 0, 255}));

    // Made over as an ordinary image, the same texture shows its colours again.
    coverage.Resize(1, 1);
    uint8_t* p = coverage.mutablePixels();
    p[0] = 255;
    p[3] = 255;
    coverage.MarkChanged();
    Draw();
    EXPECT_EQ(At(0, 0), (Color32{255, 0, 0, 255}));
}

// The interface of real components: the draw list hands the pass what the canvases hold.
class GlUiDrawListTest : public GlUiPassTest {
protected:
    void SetUp() override {
        GlUiPassTest::SetUp();
        if (IsSkipped()) return;
        input.SetScreenSize({kSize, kSize});
        backend->SetUiSource(std::make_unique<UiDrawList>());
        Object* root = engine.CreateObject("Canvas");
        root->AddComponent<RectTransform>();
        root->AddComponent<Canvas>();
        canvas = root;
    }
    RectTransform* Element(const std::string& name, Vec2 position, Vec2 size) {
        Object* o = engine.CreateObject(name, &canvas->transform());
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = rt->pivot = Vec2(0, 0);
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return rt;
    }
    InputSystem input{engine};
    Object* canvas = nullptr;
};

TEST_F(GlUiDrawListTest, ARedImageIsDrawnWhereItsRectSays) {
    Element("Red", {8, 16}, {20, 10})->object().AddComponent<Image>()->color = Color{1, 0, 0, 1};
    Draw();
    EXPECT_EQ(At(8, 16), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(27, 25), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(At(7, 16), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(28, 20), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(10, 26), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(At(10, 15), (Color32{0, 0, 255, 255}));
}

TEST_F(GlUiDrawListTest, TextLeavesGlyphPixelsInsideItsRect) {
    auto* text = Element("Label", {0, 0}, {kSize, kSize})->object().AddComponent<Text>();
    text->SetText("HI");
    text->fontSize = 40;
    text->color = Color{1, 1, 1, 1};
    Draw();
    int white = 0, partly = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Color32 c = At(x, y);
            if (c.r > 240 && c.g > 240 && c.b > 240) ++white;
            else if (c.r > 20 && c.r == c.g) ++partly;  // edges blend white over blue
        }
    EXPECT_GT(white, 80) << "solid strokes of H and I";
    EXPECT_GT(partly, 0) << "antialiased edges";
    EXPECT_EQ(backend->uiDrawCalls(), 1);
}

TEST_F(GlUiDrawListTest, ManyImagesSharingASpriteAreOneDrawCall) {
    Texture texture(2, 2, std::vector<uint8_t>(16, 255));
    Sprite sprite;
    sprite.texture = &texture;
    for (int i = 0; i < 12; ++i) {
        auto* image = Element("Icon" + std::to_string(i), {static_cast<float>(i % 4) * 16, static_cast<float>(i / 4) * 16},
                              {14, 14})->object().AddComponent<Image>();
        image->sprite = &sprite;
    }
    Draw();
    EXPECT_EQ(backend->uiQuads(), 12u);
    EXPECT_EQ(backend->uiDrawCalls(), 1);
    EXPECT_EQ(At(3, 3), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(At(15, 3), (Color32{0, 0, 255, 255})) << "the gap between two icons";
}
