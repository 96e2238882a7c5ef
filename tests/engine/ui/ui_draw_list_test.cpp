// What the interface would draw, and where, worked out without a GPU: quads of images
// (simple, sliced, filled) and texts, their colours, batches, and what is left out.
#include "engine/ui/ui_draw_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "support/temp_dir.h"
#include "ui_test_support.h"

using engine::Color;
using engine::UiDrawList;
using engine::UiVertex;
using engine::Vec2;
using uitest::ElementSpec;

namespace {

// Hit by the pointer, never drawn (what the joystick's touch area is).
class HitOnly final : public engine::Graphic {
public:
    // True here keeps the element out of the draw list though it is an active, enabled graphic;
    // the test with the TouchArea element relies on that to still count a single quad.
    bool drawsNothing() const override { return true; }
};

// An upright rectangle in screen pixels with y running up, so min is the bottom-left corner and
// max the top-right one.
struct Box {
    Vec2 min, max;
};

// Holds one draw list that is refilled by each Build within a test, so a span must be looked up
// again after building. Corner 0 of an unrotated quad is its bottom-left and corner 2 its
// top-right; the tests below read positions and texture coordinates on that footing.
class UiDrawListTest : public uitest::UiTest {
protected:
    // Both textures hold four bytes a pixel, hence 30 * 30 * 4 bytes for the first and 4 * 4 * 4 =
    // 64 for the second. The sizes differ from the screen's on purpose of nothing but arithmetic:
    // thirtieths make the expected texture coordinates easy to derive.
    UiDrawListTest() : texture(30, 30, std::vector<uint8_t>(30 * 30 * 4, 255)), other(4, 4, std::vector<uint8_t>(64, 255)) {
        input.SetScreenSize({720, 1280});
        sprite.texture = &texture;
        otherSprite.texture = &other;
    }

    // The screen size is asked for on each call, so a test that changes it through the input
    // system sees the new size at its next Build.
    const engine::UiDrawData& Build() { return list.Build(engine, engine::UiScreenSize()); }

    // Throws instead of returning null, so an element that is unexpectedly missing fails the test
    // with its name. Where absence is the expected result, the tests call the list's own SpanOf
    // and compare with nullptr.
    const UiDrawList::Span& SpanOf(const engine::Graphic& g) {
        const UiDrawList::Span* s = list.SpanOf(g);
        if (!s) throw std::runtime_error(g.object().name + " was not drawn");
        return *s;
    }
    // Four consecutive vertices make a quad, so corner 1 of quad 2 is vertex 9.
    const UiVertex& Vertex(uint32_t quad, int corner) const { return list.data().vertices[quad * 4 + corner]; }
    // Takes the extremes of all four corners, because after a rotation corner 0 need not be the
    // lowest or leftmost one.
    Box Bounds(uint32_t quad) const {
        Box b{Vertex(quad, 0).position, Vertex(quad, 0).position};
        for (int i = 1; i < 4; ++i) {
            b.min = glm::min(b.min, Vertex(quad, i).position);
            b.max = glm::max(b.max, Vertex(quad, i).position);
        }
        return b;
    }
    // The area a span covers on the screen (its quads as polygons, anticlockwise positive).
    double Area(const UiDrawList::Span& s) const {
        // The shoelace formula: half the cross product of each edge's end points, summed. For the
        // quad from (100,100) to (300,200) the four terms are -10000, 15000, 20000 and -5000,
        // which gives 20000 = 200 * 100. A quad wound clockwise would subtract, and one with two
        // equal corners counts as a triangle.
        double sum = 0;
        for (uint32_t q = s.firstQuad; q < s.firstQuad + s.quadCount; ++q)
            for (int i = 0; i < 4; ++i) {
                const Vec2 a = Vertex(q, i).position, b = Vertex(q, (i + 1) % 4).position;
                // Widened to double before multiplying, so that the large products that nearly
                // cancel don't lose the small areas between them.
                sum += 0.5 * (static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y);
            }
        return sum;
    }
    static void ExpectBox(const Box& b, float x0, float y0, float x1, float y1, const std::string& what = "") {
        EXPECT_NEAR(b.min.x, x0, 1e-3f) << what;
        EXPECT_NEAR(b.min.y, y0, 1e-3f) << what;
        EXPECT_NEAR(b.max.x, x1, 1e-3f) << what;
        EXPECT_NEAR(b.max.y, y1, 1e-3f) << what;
    }

    // Declared before the sprites, which point at them, so the textures are destroyed after the
    // sprites.
    engine::Texture texture, other;
    engine::Sprite sprite, otherSprite;
    UiDrawList list;
};

}  // namespace

// Runs the same image through several anchor and scale set-ups, each with an engine of its own,
// and checks one quad, its corners, its colour and its batch.
TEST_F(UiDrawListTest, AnImageIsOneQuadOnItsScreenRectWithItsColourPremultiplied) {
    struct Case {
        const char* name;
        Vec2 screen;
        float match;  // the scaler's match; < 0: no scaler
        ElementSpec spec;
        Box want;
    };
    // Wanted boxes follow from anchors times screen plus the scaled offsets. The top bar spans 720
    // - 40 = 680, centred, so 20 to 700, and hangs from 1280 - 20 = 1260 down to 1140. The
    // top-right case scales by 1.5: its corner is at 1080 - 15 = 1065 and 1920 - 15 = 1905, its
    // size 150 by 60.
    const Case cases[] = {
        {"no scaler, bottom-left corner", {720, 1280}, -1, {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 50}}, {{20, 30}, {220, 80}}},
        {"centred", {720, 1280}, -1, {}, {{310, 590}, {410, 690}}},
        {"top bar stretched with margins", {720, 1280}, -1, {{0, 1}, {1, 1}, {0.5f, 1}, {0, -20}, {-40, 120}}, {{20, 1140}, {700, 1260}}},
        {"scaled by width 1.5", {1080, 1920}, 0, {{0, 0}, {0, 0}, {0, 0}, {20, 30}, {200, 50}}, {{30, 45}, {330, 120}}},
        {"scaled, top-right anchor", {1080, 1920}, 0, {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}}, {{915, 1845}, {1065, 1905}}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so the canvas of the case before can't add quads to the
        // count.
        engine::Engine fresh;
        engine::InputSystem freshInput{fresh};
        freshInput.SetScreenSize(c.screen);
        engine::Object* root = fresh.CreateObject("Canvas");
        root->AddComponent<engine::RectTransform>();
        auto* canvas = root->AddComponent<engine::Canvas>();
        // Without a scaler one canvas unit is one pixel. With it, 1080 / 720 and 1920 / 1280 both
        // give 1.5.
        if (c.match >= 0) {
            auto* s = root->AddComponent<engine::CanvasScaler>();
            s->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
            s->referenceResolution = {720, 1280};
            s->matchWidthOrHeight = c.match;
        }
        (void)canvas;
        engine::Object* o = fresh.CreateObject("Image", &root->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = c.spec.anchorMin;
        rt->anchorMax = c.spec.anchorMax;
        rt->pivot = c.spec.pivot;
        rt->anchoredPosition = c.spec.position;
        rt->sizeDelta = c.spec.size;
        auto* image = o->AddComponent<engine::Image>();
        image->color = Color{1, 0.5f, 0, 0.5f};
        UiDrawList l;
        const auto& d = l.Build(fresh, c.screen);
        ASSERT_EQ(d.quadCount(), 1u) << c.name;
        // Two opposite corners describe the whole quad, since nothing is rotated here.
        Box b{d.vertices[0].position, d.vertices[2].position};
        ExpectBox(b, c.want.min.x, c.want.min.y, c.want.max.x, c.want.max.y, c.name);
        // Premultiplied by the alpha of 0.5: red 1 becomes 0.5 and green 0.5 becomes 0.25, while
        // alpha itself stays. These values are exact in binary, so they can be compared for
        // equality.
        EXPECT_EQ(d.vertices[0].color, (Color{0.5f, 0.25f, 0, 0.5f})) << c.name;
        ASSERT_EQ(d.batches.size(), 1u);
        EXPECT_EQ(d.batches[0].texture, nullptr) << "no sprite: plain white";
    }
}

TEST_F(UiDrawListTest, ASpriteMapsItsRectangleOfTheTexture) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* image = MakeImage(&canvas->object(), "Image", {});
    // Left, top, width and height: columns 3 to 15 and rows 6 to 21 of the 30 by 30 texture.
    sprite.rect = engine::Vec4(3, 6, 12, 15);  // pixels from the top-left
    image->sprite = &sprite;
    Build();
    const auto& s = SpanOf(*image);
    ASSERT_EQ(s.quadCount, 1u);
    // v runs up from the bottom row: the rectangle's bottom edge is 6 + 15 = 21 rows down.
    EXPECT_NEAR(Vertex(s.firstQuad, 0).uv.x, 3.0f / 30, 1e-6f);
    // The bottom edge gives 1 - 21/30 = 0.3 and the top edge below 1 - 6/30 = 0.8; measuring v
    // from the top instead would swap the picture's ends.
    EXPECT_NEAR(Vertex(s.firstQuad, 0).uv.y, 1.0f - 21.0f / 30, 1e-6f);
    EXPECT_NEAR(Vertex(s.firstQuad, 2).uv.x, 15.0f / 30, 1e-6f);
    EXPECT_NEAR(Vertex(s.firstQuad, 2).uv.y, 1.0f - 6.0f / 30, 1e-6f);
    EXPECT_EQ(list.data().batches[0].texture, &texture);
}

TEST_F(UiDrawListTest, ASlicedImageIsNineQuadsKeepingTheBordersUnscaled) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    // Anchors and pivot at the bottom-left corner make the position and size read directly as
    // pixels: x from 100 to 400, y from 200 to 320.
    engine::Image* image = MakeImage(&canvas->object(), "Panel", {{0, 0}, {0, 0}, {0, 0}, {100, 200}, {300, 120}});
    image->sprite = &sprite;
    image->type = engine::Image::Type::Sliced;
    // Left and right differ from bottom and top, so mixing up the two axes would show in the
    // expected edges.
    sprite.border = engine::Vec4(10, 5, 10, 5);  // left, bottom, right, top
    Build();
    const auto& s = SpanOf(*image);
    ASSERT_EQ(s.quadCount, 9u);
    // Rows from the bottom, columns from the left.
    const float xs[4] = {100, 110, 390, 400}, ys[4] = {200, 205, 315, 320};
    // Cuts lie at the border's share of the texture: 10 of 30 columns from either side, 5 of 30
    // rows from either end. Only the middle cells stretch, 280 pixels wide for 10 columns of the
    // texture.
    const float us[4] = {0, 10.0f / 30, 20.0f / 30, 1}, vs[4] = {0, 5.0f / 30, 25.0f / 30, 1};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            // Cells are numbered row by row from the bottom-left, so the centre cell is the span's
            // fifth quad.
            const uint32_t q = s.firstQuad + y * 3 + x;
            const std::string at = "cell " + std::to_string(x) + "," + std::to_string(y);
            ExpectBox(Bounds(q), xs[x], ys[y], xs[x + 1], ys[y + 1], at);
            EXPECT_NEAR(Vertex(q, 0).uv.x, us[x], 1e-5f) << at;
            EXPECT_NEAR(Vertex(q, 0).uv.y, vs[y], 1e-5f) << at;
            EXPECT_NEAR(Vertex(q, 2).uv.x, us[x + 1], 1e-5f) << at;
            EXPECT_NEAR(Vertex(q, 2).uv.y, vs[y + 1], 1e-5f) << at;
        }

    // Twice the pixels per unit: borders half as wide on the canvas; a canvas scale of 1.5
    // widens them again.
    sprite.pixelsPerUnit = 200;
    // At 200 pixels per unit the borders of 10 and 5 shrink to 5 and 2.5, so the corner cell ends
    // at 105 and 202.5.
    Build();
    ExpectBox(Bounds(SpanOf(*image).firstQuad), 100, 200, 105, 202.5f, "at 200 pixels per unit");
    // A rect narrower than its borders squeezes them in proportion.
    sprite.pixelsPerUnit = 100;
    // Borders of 10 + 10 don't fit a width of 10, so each is halved to 5 and the middle column has
    // no width left. Two columns by three rows make 6 quads. The height of 120 has room for 5 + 5,
    // so the bottom border keeps its 5.
    image->rectTransform()->sizeDelta = {10, 120};
    Build();
    EXPECT_EQ(SpanOf(*image).quadCount, 6u) << "no middle column left";
    ExpectBox(Bounds(SpanOf(*image).firstQuad), 100, 200, 105, 205, "squeezed");
}

TEST_F(UiDrawListTest, FilledImagesCoverTheFillAmountFromTheirOrigin) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* image = MakeImage(&canvas->object(), "Bar", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {200, 100}});
    image->sprite = &sprite;
    image->type = engine::Image::Type::Filled;
    using M = engine::Image::FillMethod;
    // One straight fill: origin 0 starts at the left or the bottom, 1 at the right or the top. The
    // u and v ranges are what corners 0 and 2 must carry.
    struct Bar {
        M method;
        int origin;
        float amount;
        Box want;
        float u0, u1, v0, v1;
    };
    // The rect is 200 by 100 at (100,100), so a quarter across is 50 pixels and 0.4 upwards is 40.
    // Texture coordinates are cut by the same fraction, so the picture is uncovered and not
    // squeezed into the filled part.
    const Bar bars[] = {
        {M::Horizontal, 0, 0.25f, {{100, 100}, {150, 200}}, 0, 0.25f, 0, 1},
        {M::Horizontal, 1, 0.25f, {{250, 100}, {300, 200}}, 0.75f, 1, 0, 1},
        {M::Vertical, 0, 0.4f, {{100, 100}, {300, 140}}, 0, 1, 0, 0.4f},
        {M::Vertical, 1, 0.4f, {{100, 160}, {300, 200}}, 0, 1, 0.6f, 1},
        {M::Horizontal, 0, 1.0f, {{100, 100}, {300, 200}}, 0, 1, 0, 1},
    };
    for (const Bar& b : bars) {
        image->fillMethod = b.method;
        image->fillOrigin = b.origin;
        image->SetFillAmount(b.amount);
        Build();
        const auto& s = SpanOf(*image);
        ASSERT_EQ(s.quadCount, 1u);
        const std::string what = "origin " + std::to_string(b.origin) + " amount " + std::to_string(b.amount);
        ExpectBox(Bounds(s.firstQuad), b.want.min.x, b.want.min.y, b.want.max.x, b.want.max.y, what);
        EXPECT_NEAR(Vertex(s.firstQuad, 0).uv.x, b.u0, 1e-5f) << what;
        EXPECT_NEAR(Vertex(s.firstQuad, 2).uv.x, b.u1, 1e-5f) << what;
        EXPECT_NEAR(Vertex(s.firstQuad, 0).uv.y, b.v0, 1e-5f) << what;
        EXPECT_NEAR(Vertex(s.firstQuad, 2).uv.y, b.v1, 1e-5f) << what;
    }
    // Zero leaves no span at all, not an empty one, hence the lookup that may return null.
    image->SetFillAmount(0);
    Build();
    EXPECT_EQ(list.SpanOf(*image), nullptr) << "an empty fill draws nothing";

    // A pie swept by angle: at every eighth of a turn (where the sweep meets the rect's
    // edge midpoints and corners) the area is that fraction of the rect, from every origin,
    // either way round; in between it only grows.
    image->fillMethod = M::Radial360;
    for (bool clockwise : {true, false})
        for (int origin = 0; origin < 4; ++origin) {
            // Starts again for each origin and direction, as growth is only compared within one
            // sweep.
            double last = 0;
            // Between the eighths the area isn't proportional to the amount, because the sweeping
            // edge moves unevenly along a straight side. Only strict growth is asked for here.
            for (float amount : {0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.7f, 0.9f, 0.99f}) {
                image->fillOrigin = origin;
                image->fillClockwise = clockwise;
                image->SetFillAmount(amount);
                Build();
                // The signed area also checks the winding: a pie whose quads ran clockwise would
                // come out negative, whichever way the sweep goes.
                const double area = Area(SpanOf(*image));
                EXPECT_GT(area, last) << amount;
                last = area;
            }
            // Each eighth is a triangle from the centre to an edge midpoint and a corner, 100 * 50
            // / 2 = 2500 of the rect's 20000, whether it lies on a long or a short side. So the
            // area is exact at these amounts.
            for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f}) {
                image->fillOrigin = origin;
                image->fillClockwise = clockwise;
                image->SetFillAmount(amount);
                Build();
                const std::string what = "origin " + std::to_string(origin) + " amount " + std::to_string(amount) +
                                         (clockwise ? " clockwise" : " anticlockwise");
                EXPECT_NEAR(Area(SpanOf(*image)), 200.0 * 100.0 * amount, 1.0) << what;
            }
        }
    // A quarter clockwise from the bottom is the bottom-left quarter of the rect.
    image->fillOrigin = 0;
    image->fillClockwise = true;
    image->SetFillAmount(0.25f);
    Build();
    const auto& s = SpanOf(*image);
    // The pie may consist of several quads, so their boxes are merged. The quarter's area of 5000
    // equals this box's 100 by 50, so together with the check above the box is filled completely.
    Box all = Bounds(s.firstQuad);
    for (uint32_t q = s.firstQuad + 1; q < s.firstQuad + s.quadCount; ++q) {
        all.min = glm::min(all.min, Bounds(q).min);
        all.max = glm::max(all.max, Bounds(q).max);
    }
    ExpectBox(all, 100, 100, 200, 150, "bottom-left quarter");
}

TEST_F(UiDrawListTest, OneBatchPerRunOfTheSameTexture) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    // All these images use the same default place and so overlap. Images of different textures
    // can't be regrouped then without changing what covers what.
    for (int i = 0; i < 6; ++i) {
        engine::Image* image = MakeImage(&canvas->object(), "Icon" + std::to_string(i), {});
        image->sprite = &sprite;
    }
    Build();
    EXPECT_EQ(list.data().quadCount(), 6u);
    ASSERT_EQ(list.data().batches.size(), 1u);
    EXPECT_EQ(list.data().batches[0].quadCount, 6u);

    // sprite, sprite | other | plain | sprite: four runs, in hierarchy order.
    MakeImage(&canvas->object(), "Other", {})->sprite = &otherSprite;
    MakeImage(&canvas->object(), "Plain", {});
    MakeImage(&canvas->object(), "Last", {})->sprite = &sprite;
    Build();
    const auto& batches = list.data().batches;
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(batches[0].texture, &texture);
    EXPECT_EQ(batches[1].texture, &other);
    EXPECT_EQ(batches[2].texture, nullptr);
    EXPECT_EQ(batches[3].texture, &texture);
    // The first run has the six icons and the next two runs one quad each, so the last begins at
    // quad 8.
    EXPECT_EQ(batches[3].firstQuad, 8u);
}

TEST_F(UiDrawListTest, InactiveDisabledAndNonDrawingGraphicsAreLeftOutAndGroupsFade) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* shown = MakeImage(&canvas->object(), "Shown", {});
    engine::Image* hidden = MakeImage(&canvas->object(), "Hidden", {});
    // Three ways to be left out follow: an inactive object, a disabled component on an active
    // object, and an active object below an inactive parent.
    hidden->object().SetActive(false);
    engine::Image* off = MakeImage(&canvas->object(), "Off", {});
    off->SetEnabled(false);
    engine::RectTransform* parent = MakeRect(&canvas->object(), "HiddenParent", {});
    parent->object().SetActive(false);
    engine::Image* child = MakeImage(&parent->object(), "Child", {});
    engine::RectTransform* area = MakeRect(&canvas->object(), "TouchArea", {});
    area->object().AddComponent<HitOnly>();
    Build();
    EXPECT_EQ(list.data().quadCount(), 1u);
    EXPECT_NE(list.SpanOf(*shown), nullptr);
    EXPECT_EQ(list.SpanOf(*child), nullptr);

    // Groups multiply, also with the colour's alpha; an invisible group hides its subtree.
    engine::RectTransform* fading = MakeRect(&canvas->object(), "Fading", {});
    // The faded image ends at 0.5 * 0.5 * 0.8 = 0.2 alpha, and its white, premultiplied, at 0.2 as
    // well.
    fading->object().AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    engine::RectTransform* inner = MakeRect(&fading->object(), "Inner", {});
    inner->object().AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    engine::Image* faded = MakeImage(&inner->object(), "Faded", {});
    faded->color = Color{1, 1, 1, 0.8f};
    Build();
    const Color c = Vertex(SpanOf(*faded).firstQuad, 0).color;
    EXPECT_NEAR(c.a, 0.2f, 1e-6f);
    EXPECT_NEAR(c.r, 0.2f, 1e-6f) << "premultiplied";
    // Only the outer group is changed; the inner one still has 0.5, so the image disappears
    // through its ancestor.
    fading->object().GetComponent<engine::CanvasGroup>()->alpha = 0;
    Build();
    EXPECT_EQ(list.SpanOf(*faded), nullptr);
}

TEST_F(UiDrawListTest, CanvasesDrawByCameraThenSortingOrderAndElementsInHierarchyOrder) {
    // Created before the back canvas although it draws later, so creation order alone would give
    // the wrong result.
    engine::Canvas* front = MakeCanvas("Front", 5);
    engine::Canvas* back = MakeCanvas("Back", -1);
    engine::Image* f = MakeImage(&front->object(), "F", {});
    engine::Image* b1 = MakeImage(&back->object(), "B1", {});
    // Sits between B1 and B3 to show that the walk goes depth first: the holder's child B2 is
    // drawn before the holder's next sibling.
    engine::RectTransform* holder = MakeRect(&back->object(), "Holder", {});
    engine::Image* b2 = MakeImage(&holder->object(), "B2", {});
    engine::Image* b3 = MakeImage(&back->object(), "B3", {});
    // A camera-space canvas draws right after its camera, before every overlay canvas.
    auto* camera = engine.CreateObject("Camera")->AddComponent<engine::Camera>();
    // The highest sorting order of the three, yet it is expected first: sorting orders don't lift
    // a camera's canvas above the overlay ones.
    engine::Canvas* world = MakeCanvas("World", 100);
    world->renderMode = engine::Canvas::RenderMode::ScreenSpaceCamera;
    world->worldCamera = camera;
    engine::Image* w = MakeImage(&world->object(), "W", {});
    Build();
    std::vector<const engine::Graphic*> order;
    for (const auto& s : list.spans()) order.push_back(s.graphic);
    EXPECT_EQ(order, (std::vector<const engine::Graphic*>{w, b1, b2, b3, f}));

    // With its camera off, a camera-space canvas is not drawn.
    camera->SetEnabled(false);
    Build();
    EXPECT_EQ(list.SpanOf(*w), nullptr);
    // The four overlay images remain, so switching off the camera affects only its own canvas.
    EXPECT_EQ(list.spans().size(), 4u);
}

TEST_F(UiDrawListTest, LocalScaleAndRotationTurnTheQuadAboutThePivot) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* image = MakeImage(&canvas->object(), "Pop", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {100, 50}});
    // With the pivot at the rect's corner, 100 by 50 doubles to 200 by 100 and reaches (300,200).
    image->object().transform().localScale = engine::Vec3(2, 2, 1);
    Build();
    // The pivot (bottom-left, at 100,100) stays; the rect doubles away from it.
    ExpectBox(Bounds(SpanOf(*image).firstQuad), 100, 100, 300, 200, "scaled");

    image->object().transform().localScale = engine::Vec3(1);
    // The anchored position places the pivot, so moving the pivot to the middle also moves the
    // rect: (100,100) is now its centre, and before turning it covers 50 to 150 by 75 to 125.
    image->rectTransform()->pivot = {0.5f, 0.5f};
    image->object().transform().SetLocalEulerAngles({0, 0, 90});
    Build();
    // A quarter turn about the centre (100,100): 100 wide by 50 high becomes 50 by 100.
    ExpectBox(Bounds(SpanOf(*image).firstQuad), 75, 50, 125, 150, "turned");
    // Corner 0 keeps its identity through the turn. Its offset of (-50,-25) from the centre turns
    // anticlockwise into (25,-50), which puts it at (125,50), now the bottom-right.
    const Vec2 firstCorner = Vertex(SpanOf(*image).firstQuad, 0).position;  // was bottom-left
    EXPECT_NEAR(firstCorner.x, 125, 1e-3f);
    EXPECT_NEAR(firstCorner.y, 50, 1e-3f);
}

TEST_F(UiDrawListTest, TextGivesGlyphQuadsInsideItsRectAfterItsShadowAndOutline) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::RectTransform* rt = MakeRect(&canvas->object(), "Score", {{0, 0}, {0, 0}, {0, 0}, {50, 600}, {400, 100}});
    auto* text = rt->object().AddComponent<engine::Text>();
    text->SetText("SCORE: 12");
    text->fontSize = 40;
    text->alignment = engine::Text::Alignment::UpperLeft;
    text->color = Color{1, 1, 0, 1};
    Build();
    const auto& s = SpanOf(*text);
    EXPECT_EQ(s.quadCount, 8u) << "one quad per glyph, none for the space";
    ASSERT_EQ(list.data().batches.size(), 1u);
    const engine::Texture* atlas = list.data().batches[0].texture;
    ASSERT_NE(atlas, nullptr);
    // Started beyond any real coordinate, so the first glyph replaces both.
    float left = 1e9f, top = -1e9f;
    for (uint32_t q = s.firstQuad; q < s.firstQuad + s.quadCount; ++q) {
        const Box b = Bounds(q);
        EXPECT_GE(b.min.x, 49.0f);
        EXPECT_LE(b.max.x, 450.0f);
        EXPECT_GE(b.min.y, 600.0f);
        EXPECT_LE(b.max.y, 700.0f);
        // Upright text sits on whole pixels.
        EXPECT_EQ(b.min.x, std::round(b.min.x));
        // Checked on the quad's edges and not on the pen, since it is the edges that must match
        // the texture's pixels to stay sharp.
        EXPECT_EQ(b.min.y, std::round(b.min.y));
        left = std::min(left, b.min.x);
        top = std::max(top, b.max.y);
    }
    EXPECT_LT(left, 55.0f) << "upper left: starts at the left edge";
    EXPECT_GT(top, 680.0f) << "upper left: reaches up near the top edge";
    EXPECT_EQ(Vertex(s.firstQuad, 0).color, (Color{1, 1, 0, 1}));

    // Shadow, then outline, then the glyphs: three quads a glyph, one atlas, one batch.
    text->outline = true;
    text->outlineColor = Color{0, 0, 0, 0.5f};
    text->outlineWidth = 3;
    text->shadow = true;
    text->shadowColor = Color{0, 0, 0, 1};
    text->shadowOffset = {4, -6};
    Build();
    const auto& withEffects = SpanOf(*text);
    // Eight glyphs three times over: quads 0 to 7 are the shadow, 8 to 15 the outline and 16 to 23
    // the text itself. Later quads cover earlier ones, so another order would hide the letters.
    ASSERT_EQ(withEffects.quadCount, 24u);
    EXPECT_EQ(list.data().batches.size(), 1u);
    const uint32_t q0 = withEffects.firstQuad;
    EXPECT_EQ(Vertex(q0, 0).color, (Color{0, 0, 0, 1})) << "the shadow comes first";
    EXPECT_EQ(Vertex(q0 + 8, 0).color, (Color{0, 0, 0, 0.5f})) << "then the outline";
    EXPECT_EQ(Vertex(q0 + 16, 0).color, (Color{1, 1, 0, 1})) << "then the glyphs";
    const Box shadowS = Bounds(q0), outlineS = Bounds(q0 + 8), glyphS = Bounds(q0 + 16);
    // The shadow is compared with the outline, not with the bare glyph: with both effects on it
    // has the outline's edges, moved by (4,-6).
    EXPECT_NEAR(shadowS.min.x - outlineS.min.x, 4, 1e-3f);
    EXPECT_NEAR(shadowS.min.y - outlineS.min.y, -6, 1e-3f);
    // The outline adds 3 pixels on each side. Glyph edges lie on whole pixels, so one pixel of
    // rounding is allowed, and the width check below asks for more than 4 where 6 is the ideal.
    EXPECT_NEAR(glyphS.min.x - outlineS.min.x, 3, 1.01f) << "the outline grows the glyph by its width";
    EXPECT_GT(outlineS.max.x - outlineS.min.x, glyphS.max.x - glyphS.min.x + 4);

    // Text and images share no texture: an image after the text starts a second batch.
    MakeImage(&canvas->object(), "After", {})->sprite = &sprite;
    Build();
    EXPECT_EQ(list.data().batches.size(), 2u);
}

TEST_F(UiDrawListTest, TextFollowsTheCanvasScaleAndTheScreenSize) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    AddScaler(canvas, 0);  // width
    engine::RectTransform* rt = MakeRect(&canvas->object(), "Label", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200}});
    auto* text = rt->object().AddComponent<engine::Text>();
    text->SetText("HI");
    Build();
    // Both helpers look the span up anew on each call, so they can be used again after the second
    // Build.
    auto glyphHeight = [&] { return Bounds(SpanOf(*text).firstQuad).max.y - Bounds(SpanOf(*text).firstQuad).min.y; };
    auto centreX = [&] {
        const auto& s = SpanOf(*text);
        return (Bounds(s.firstQuad).min.x + Bounds(s.firstQuad + s.quadCount - 1).max.x) / 2;
    };
    const float small = glyphHeight();
    // Half of 720. A few pixels are allowed because the letters' ink isn't exactly centred within
    // their advances.
    EXPECT_NEAR(centreX(), 360, 3);
    // The window grows to 1080 wide: the layout is done again, twice as big... one and a half.
    input.SetScreenSize({1080, 1920});
    Build();
    // The ratio is 1080 / 720; the tolerance covers glyph heights being rounded to pixels at each
    // size.
    EXPECT_NEAR(glyphHeight() / small, 1.5f, 0.1f);
    EXPECT_NEAR(centreX(), 540, 3);
}

TEST_F(UiDrawListTest, StorageIsKeptFromFrameToFrame) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    // Alternating textures on overlapping images give a new batch for each image, so the batch
    // storage is filled well as the vertex storage is.
    for (int i = 0; i < 20; ++i) MakeImage(&canvas->object(), "I" + std::to_string(i), {})->sprite = i % 2 ? &sprite : &otherSprite;
    auto* text = MakeRect(&canvas->object(), "T", {})->object().AddComponent<engine::Text>();
    text->SetText("12345");
    Build();
    // Taken after the first Build, which may still allocate. From then on, a changed address would
    // mean the storage was given up or had to grow.
    const UiVertex* vertices = list.data().vertices.data();
    const auto* batches = list.data().batches.data();
    const size_t capacity = list.data().vertices.capacity();
    for (int frame = 0; frame < 5; ++frame) {
        // The text differs in each frame but keeps five digits, so the number of quads stays the
        // same and no growth is justified.
        text->SetText(std::to_string(54321 + frame));
        Build();
        EXPECT_EQ(list.data().vertices.data(), vertices);
        EXPECT_EQ(list.data().batches.data(), batches);
        EXPECT_EQ(list.data().vertices.capacity(), capacity);
    }
}

TEST_F(UiDrawListTest, WithNoFontAtAllTextIsLeftOutAndTheRestDrawn) {
    // A font library that looks only in an empty directory finds no font, whatever is installed on
    // the machine. The separate list uses it in place of the fixture's one.
    TempDir empty;
    engine::FontLibrary noFonts({empty.path()});
    UiDrawList bare(noFonts);
    // Has to exist before the builds, as it is their messages that are counted.
    engine::LogCapture log;
    engine::Canvas* canvas = MakeCanvas("Canvas");
    auto* text = MakeRect(&canvas->object(), "T", {})->object().AddComponent<engine::Text>();
    text->SetText("no font");
    MakeImage(&canvas->object(), "I", {});
    // Three frames but one expected error: the missing font is reported once and doesn't flood the
    // log.
    for (int i = 0; i < 3; ++i) bare.Build(engine, engine::UiScreenSize());
    EXPECT_EQ(bare.data().quadCount(), 1u);
    EXPECT_EQ(bare.SpanOf(*text), nullptr);
    int errors = 0;
    for (const auto& l : log.Lines()) errors += l.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 1);
}

TEST_F(UiDrawListTest, OnADenserDrawableQuadsAndGlyphsComeInItsPixels) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    engine::Image* image = MakeImage(&canvas->object(), "Box", {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {30, 40}});
    auto* text = MakeRect(&canvas->object(), "Label", {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {300, 100}})
                     ->object()
                     .AddComponent<engine::Text>();
    text->SetText("H");
    Build();
    // Copied as a value, so it outlives the second build, which overwrites the vertices it was
    // read from.
    const Box glyph1 = Bounds(SpanOf(*text).firstQuad);
    // A window of 720x1280 units on a drawable twice as dense, as the backend asks for it.
    list.BuildUi(engine, {1440, 2560});
    EXPECT_EQ(list.data().screenSize, Vec2(1440, 2560));
    ExpectBox(Bounds(SpanOf(*image).firstQuad), 20, 40, 80, 120, "image at twice the pixels");
    const Box glyph2 = Bounds(SpanOf(*text).firstQuad);
    // Near 2 and not exactly, since the glyph is rasterised afresh at the larger size and its
    // height rounds to pixels.
    EXPECT_NEAR((glyph2.max.y - glyph2.min.y) / (glyph1.max.y - glyph1.min.y), 2.0f, 0.1f) << "rasterised at twice the size";
    EXPECT_EQ(glyph2.min.x, std::round(glyph2.min.x)) << "on whole drawable pixels";
}

TEST_F(UiDrawListTest, ElementsThatOverlapNothingOfAnotherTextureShareTheirLayersBatch) {
    engine::Canvas* canvas = MakeCanvas("Canvas");
    // A row of three chips, each with its label on it; the third chip has another texture.
    std::vector<engine::Image*> chips;
    std::vector<engine::Text*> labels;
    for (int i = 0; i < 3; ++i) {
        // Chips start at 20, 220 and 420 and are 180 wide, so 20 pixels separate neighbours. If
        // they overlapped, a label could not be moved past the next chip without changing the
        // picture.
        const ElementSpec at{{0, 0}, {0, 0}, {0, 0}, {20.0f + 200.0f * static_cast<float>(i), 1000}, {180, 80}};
        engine::Image* chip = MakeImage(&canvas->object(), "Chip" + std::to_string(i), at);
        chip->sprite = i < 2 ? &sprite : &otherSprite;
        // Stretched over its chip, so a label overlaps its own chip and must stay after it, but
        // touches no other.
        auto* label = MakeRect(&chip->object(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})
                          ->object()
                          .AddComponent<engine::Text>();
        label->SetText(std::to_string(i + 1));
        chips.push_back(chip);
        labels.push_back(label);
    }
    Build();
    // Chips first (two of one texture, then the other), then every label in one batch.
    const auto& batches = list.data().batches;
    // Plain hierarchy order alternates chip and label and would need six batches.
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].texture, &texture);
    EXPECT_EQ(batches[0].quadCount, 2u);
    EXPECT_EQ(batches[1].texture, &other);
    // Each label is a single digit, so all three have the same number of quads.
    EXPECT_EQ(batches[2].quadCount, SpanOf(*labels[0]).quadCount * 3);
    for (int i = 0; i < 3; ++i) EXPECT_LT(SpanOf(*chips[i]).firstQuad, SpanOf(*labels[i]).firstQuad) << "a label over its chip";
    EXPECT_EQ(list.data().quadCount(), 6u);

    // A panel over the whole row, with its own texture, still covers every chip and label.
    engine::Image* cover = MakeImage(&canvas->object(), "Cover", {{0, 0}, {0, 0}, {0, 0}, {0, 980}, {700, 120}});
    Build();
    EXPECT_EQ(SpanOf(*cover).firstQuad, 6u) << "drawn last";
    EXPECT_EQ(list.data().batches.size(), 4u);
    // And a vertex's position still belongs to its own element after the reordering.
    const Box chip2 = Bounds(SpanOf(*chips[2]).firstQuad);
    ExpectBox(chip2, 420, 1000, 600, 1080, "third chip");
}
