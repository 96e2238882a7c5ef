// Pointer events through the event system: which element a pointer hits (sorting order,
// hierarchy, raycast targets, canvas groups, then physics colliders), which handler gets each
// notification, clicks only on the element that took the press, the drag threshold, and
// several pointers at once.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/physics_raycaster.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "ui_test_support.h"

using engine::PointerEvent;
using engine::Vec2;
using uitest::ElementSpec;
using uitest::PointerJournal;
using uitest::TakeJournal;
using Lines = std::vector<std::string>;

namespace {

class Events : public uitest::UiTest {
protected:
    void SetUp() override {
        TakeJournal();
        input.SetScreenSize({720, 1280});
        engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        es = engine::EventSystem::current();
        ASSERT_NE(es, nullptr);
        canvas = MakeCanvas("Canvas");
    }
    // Left half and right half of the screen, each a journal.
    void TwoHalves() {
        left = MakeImage(&canvas->object(), "Left", {{0, 0}, {0.5f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        left->object().AddComponent<PointerJournal>();
        right = MakeImage(&canvas->object(), "Right", {{0.5f, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        right->object().AddComponent<PointerJournal>();
    }
    void Send(PointerEvent::Kind k, int id, Vec2 p) {
        input.Push({k, id, p, {}});
        engine.Frame(0.02f);
    }
    void Down(Vec2 p, int id = 0) { Send(PointerEvent::Kind::Down, id, p); }
    void Move(Vec2 p, int id = 0) { Send(PointerEvent::Kind::Move, id, p); }
    void Up(Vec2 p, int id = 0) { Send(PointerEvent::Kind::Up, id, p); }

    engine::EventSystem* es = nullptr;
    engine::Canvas* canvas = nullptr;
    engine::Image* left = nullptr;
    engine::Image* right = nullptr;
};

TEST_F(Events, AClickIsAPressAndAReleaseOnTheSameElement) {
    TwoHalves();
    Down({100, 600});
    Up({120, 610});
    EXPECT_EQ(TakeJournal(), (Lines{"Left.Enter", "Left.Down", "Left.InitDrag", "Left.Up", "Left.Click"}));
    // Released over the other element: the pressed one hears the release, nobody clicks.
    Down({100, 600});
    Move({500, 600});
    Up({500, 600});
    EXPECT_EQ(TakeJournal(), (Lines{"Left.Down", "Left.InitDrag", "Left.Exit", "Right.Enter", "Left.BeginDrag",
                                    "Left.Drag", "Left.Up", "Right.Drop", "Left.EndDrag"}));
}

struct DragCase {
    const char* name;
    Vec2 to;  // from (100, 600)
    bool drags;
};

class DragThreshold : public Events, public ::testing::WithParamInterface<DragCase> {};

TEST_P(DragThreshold, DragStartsAtTheThreshold) {
    es->pixelDragThreshold = 10;
    auto* panel = MakeImage(&canvas->object(), "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    panel->object().AddComponent<PointerJournal>();
    Down({100, 600});
    Move(Vec2(100, 600) + GetParam().to);
    Up(Vec2(100, 600) + GetParam().to);
    const Lines drag{"Panel.Enter", "Panel.Down", "Panel.InitDrag", "Panel.BeginDrag", "Panel.Drag",
                     "Panel.Up", "Panel.Click", "Panel.Drop", "Panel.EndDrag"};
    const Lines still{"Panel.Enter", "Panel.Down", "Panel.InitDrag", "Panel.Up", "Panel.Click"};
    EXPECT_EQ(TakeJournal(), GetParam().drags ? drag : still);
}

INSTANTIATE_TEST_SUITE_P(Moves, DragThreshold,
                         ::testing::Values(DragCase{"NineRight", {9, 0}, false}, DragCase{"TenRight", {10, 0}, true},
                                           DragCase{"SixAndSevenDiagonal", {6, 7}, false},
                                           DragCase{"SixAndEightDiagonal", {6, 8}, true},
                                           DragCase{"TenDown", {0, -10}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Events, ADragOfAnotherElementTakesThePressAwayFromTheClicker) {
    // A list that scrolls (drag handler) holds an item that is clicked (click handler only).
    auto* list = MakeImage(&canvas->object(), "List", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    list->object().AddComponent<PointerJournal>();
    auto* item = MakeImage(&list->object(), "Item", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    item->object().AddComponent<uitest::ClickOnly>();
    Down({300, 600});
    Up({300, 600});
    EXPECT_EQ(TakeJournal(), (Lines{"List.Enter", "Item.Down", "List.InitDrag", "Item.Click"}));
    Down({300, 600});
    Move({300, 650});
    Up({300, 650});
    EXPECT_EQ(TakeJournal(), (Lines{"Item.Down", "List.InitDrag", "List.BeginDrag", "List.Drag", "List.Drop", "List.EndDrag"}));
}

TEST_F(Events, HandlersAreFoundUpTheParentChain) {
    auto* panel = MakeImage(&canvas->object(), "Panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    panel->object().AddComponent<uitest::ClickOnly>();
    auto* icon = MakeImage(&panel->object(), "Icon", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {50, 50}});
    Down({360, 640});
    EXPECT_EQ(es->currentPointerTarget(0), &icon->object());
    EXPECT_EQ(es->pointerData(0)->pointerPress, &panel->object());
    EXPECT_EQ(es->pointerData(0)->rawPointerPress, &icon->object());
    Up({360, 640});
    EXPECT_EQ(TakeJournal(), (Lines{"Panel.Down", "Panel.Click"}));
}

TEST_F(Events, TwoPointersAtOnceEachKeepTheirOwnPress) {
    TwoHalves();
    Down({100, 600}, 1);
    Down({500, 600}, 2);
    EXPECT_TRUE(es->IsPointerPressed(1));
    EXPECT_TRUE(es->IsPointerPressed(2));
    Up({100, 600}, 1);
    Move({520, 600}, 2);  // under the threshold
    Up({520, 600}, 2);
    EXPECT_EQ(TakeJournal(),
              (Lines{"Left.Enter(1)", "Left.Down(1)", "Left.InitDrag(1)", "Right.Enter(2)", "Right.Down(2)",
                     "Right.InitDrag(2)", "Left.Up(1)", "Left.Click(1)", "Left.Exit(1)", "Right.BeginDrag(2)",
                     "Right.Drag(2)", "Right.Up(2)", "Right.Click(2)", "Right.Drop(2)", "Right.EndDrag(2)",
                     "Right.Exit(2)"}));
}

TEST_F(Events, TheMouseStaysOverWhatItIsOverAndMovesBetweenElements) {
    TwoHalves();
    Move({100, 600});
    Move({110, 600});
    Move({500, 600});
    Down({500, 600});
    Up({500, 600});
    EXPECT_EQ(es->currentPointerTarget(0), &right->object());
    EXPECT_EQ(TakeJournal(), (Lines{"Left.Enter", "Left.Exit", "Right.Enter", "Right.Down", "Right.InitDrag", "Right.Up",
                                    "Right.Click"}));
}

struct BlockCase {
    const char* name;
    std::function<void(engine::Image* under, engine::Image* over, engine::Canvas* overCanvas)> arrange;
    const char* hit;
};

class Blocking : public Events, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(Blocking, TheFrontmostTargetTakesThePointer) {
    engine::Canvas* front = MakeCanvas("Front", 1);
    auto* under = MakeImage(&canvas->object(), "Under", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* over = MakeImage(&front->object(), "Over", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    GetParam().arrange(under, over, front);
    engine::Object* target = es->Raycast({360, 640});
    EXPECT_EQ(target ? target->name : "(nothing)", GetParam().hit);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Blocking,
    ::testing::Values(
        BlockCase{"HigherSortingOrderInFront", [](auto*, auto*, auto*) {}, "Over"},
        BlockCase{"LowerSortingOrderBehind", [](auto*, auto*, engine::Canvas* c) { c->sortingOrder = -1; }, "Under"},
        BlockCase{"SameOrderLaterCanvasInFront", [](auto*, auto*, engine::Canvas* c) { c->sortingOrder = 0; }, "Over"},
        BlockCase{"NotARaycastTarget", [](auto*, engine::Image* o, auto*) { o->raycastTarget = false; }, "Under"},
        BlockCase{"GroupThatDoesNotBlock",
                  [](auto*, auto*, engine::Canvas* c) { c->object().AddComponent<engine::CanvasGroup>()->blocksRaycasts = false; },
                  "Under"},
        BlockCase{"InactiveOverlay", [](auto*, auto*, engine::Canvas* c) { c->object().SetActive(false); }, "Under"},
        BlockCase{"DisabledGraphic", [](auto*, engine::Image* o, auto*) { o->SetEnabled(false); }, "Under"},
        BlockCase{"LaterSiblingInFront",
                  [](engine::Image* u, auto*, engine::Canvas* c) {
                      c->object().SetActive(false);
                      // A second full-screen image after Under on the same canvas.
                      engine::Object* o = engine::CreateObject("Sibling", &u->object().parent()->transform());
                      auto* rt = o->AddComponent<engine::RectTransform>();
                      rt->anchorMin = {0, 0};
                      rt->anchorMax = {1, 1};
                      rt->sizeDelta = {0, 0};
                      o->AddComponent<engine::Image>();
                  },
                  "Sibling"},
        BlockCase{"OutsideEveryRectangle",
                  [](engine::Image* u, engine::Image* o, auto*) {
                      u->rectTransform()->anchorMax = {0.1f, 0.1f};
                      o->rectTransform()->anchorMax = {0.1f, 0.1f};
                  },
                  "(nothing)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Events, NestedCanvasThatOverridesSortingDrawsAndHitsOnItsOwnOrder) {
    engine::Canvas* high = MakeCanvas("High", 5);
    MakeImage(&high->object(), "HighImage", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* holder = MakeRect(&canvas->object(), "Holder", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    auto* nested = holder->object().AddComponent<engine::Canvas>();
    MakeImage(&holder->object(), "NestedImage", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    EXPECT_EQ(es->Raycast({360, 640})->name, "HighImage");
    nested->overrideSorting = true;
    nested->sortingOrder = 9;
    EXPECT_EQ(es->Raycast({360, 640})->name, "NestedImage");
    const auto roots = engine::Canvas::SortingRoots();
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[0], canvas);
    EXPECT_EQ(roots[2], nested);
}

TEST_F(Events, PhysicsCollidersAreHitThroughTheCameraWhenNoGraphicIs) {
    engine::PhysicsWorld physics(engine);
    engine::Object* cam = engine.CreateObject("Camera");
    cam->AddComponent<engine::Camera>();
    cam->AddComponent<engine::PhysicsRaycaster>();
    engine::Object* box = engine.CreateObject("Box");
    box->transform().localPosition = {0, 0, 10};
    box->AddComponent<engine::BoxCollider>()->size = {2, 2, 2};
    box->AddComponent<uitest::ClickOnly>();
    engine.Frame(0.02f);
    std::vector<engine::UiRaycastResult> hits;
    es->RaycastAll({360, 640}, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].object, box);
    EXPECT_FALSE(hits[0].isUi);
    EXPECT_NEAR(hits[0].worldPosition.z, 9.0f, 1e-3f);
    Down({360, 640});
    Up({360, 640});
    EXPECT_EQ(TakeJournal(), (Lines{"Box.Down", "Box.Click"}));
    EXPECT_EQ(es->Raycast({20, 20}), nullptr);  // beside the box
    // An interface element over it comes first.
    MakeImage(&canvas->object(), "Cover", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    es->RaycastAll({360, 640}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].object->name, "Cover");
    EXPECT_EQ(hits[1].object, box);
    // A layer outside the event mask is not hit.
    cam->GetComponent<engine::PhysicsRaycaster>()->eventMask = ~(1 << 3);
    box->layer = 3;
    es->RaycastAll({360, 640}, hits);
    EXPECT_EQ(hits.size(), 1u);
}

TEST_F(Events, ButtonsClickTintAndStopWhenNotInteractable) {
    engine::Image* img = MakeImage(&canvas->object(), "Button", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 80}});
    auto* button = img->object().AddComponent<engine::Button>();
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    Down({360, 640});
    EXPECT_TRUE(button->isPressed());
    EXPECT_EQ(img->rendererColor(), button->pressedColor);
    Move({360 + 150, 640});  // off the button while held: it shows normal again
    EXPECT_EQ(img->rendererColor(), button->normalColor);
    Move({360, 640});
    EXPECT_EQ(img->rendererColor(), button->pressedColor);
    Up({360, 640});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(img->rendererColor(), button->normalColor);

    button->interactable = false;
    engine.Frame(0.02f);
    EXPECT_EQ(img->rendererColor(), button->disabledColor);
    EXPECT_TRUE(es->Click(img->object()));
    EXPECT_EQ(clicks, 1);
    button->interactable = true;
    img->object().AddComponent<engine::CanvasGroup>()->interactable = false;
    EXPECT_TRUE(es->Click(img->object()));
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, TogglesFlipOnAClickShowTheirMarkAndKeepThePressFromWhatIsBehind) {
    // A surface behind, like the game's touch background, and a switch in front of it.
    engine::Image* back = MakeImage(&canvas->object(), "Back", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    back->object().AddComponent<PointerJournal>();
    engine::Image* img = MakeImage(&canvas->object(), "Switch", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {128, 72}});
    auto* toggle = img->object().AddComponent<engine::Toggle>();
    engine::Image* mark = MakeImage(&img->object(), "On", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    mark->raycastTarget = false;
    toggle->graphic = mark;
    toggle->SetIsOn(false, false);  // shows the state with the mark now set
    std::vector<bool> changes;
    toggle->OnValueChanged.Add([&](bool on) { changes.push_back(on); });
    EXPECT_FALSE(mark->object().activeSelf());

    Down({360, 640});
    Up({360, 640});
    EXPECT_TRUE(toggle->isOn);
    EXPECT_TRUE(mark->object().activeSelf());
    Down({360, 640});
    Up({360, 640});
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(mark->object().activeSelf());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));

    // The surface behind may see the pointer come and go, but never a press or a click.
    for (const std::string& line : TakeJournal())
        EXPECT_TRUE(line.find("Down") == std::string::npos && line.find("Click") == std::string::npos) << line;

    // Shown from code without telling anyone; not interactable: a click changes nothing.
    toggle->SetIsOn(false, false);
    EXPECT_FALSE(mark->object().activeSelf());
    toggle->interactable = false;
    EXPECT_TRUE(es->Click(img->object()));
    EXPECT_FALSE(toggle->isOn);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(Events, ClickPressesAndReleasesAtTheCentreOfTheElement) {
    engine::Image* img = MakeImage(&canvas->object(), "Button", {{1, 0}, {1, 0}, {1, 0}, {-20, 20}, {200, 80}});
    auto* button = img->object().AddComponent<engine::Button>();
    auto* label = MakeRect(&img->object(), "Label", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}})->object().AddComponent<engine::Text>();
    label->SetText("NEXT");
    int clicks = 0;
    button->OnClick.Add([&] { ++clicks; });
    EXPECT_TRUE(es->Click(img->object()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(es->pointerData(engine::EventSystem::kClickPointerId)->position, Vec2(600, 60));
    EXPECT_EQ(es->currentPointerTarget(engine::EventSystem::kClickPointerId), nullptr);  // lifted
    EXPECT_FALSE(button->isPressed());

    // Not an interface element, or not shown: nothing is sent.
    engine::Object* plain = engine.CreateObject("Plain");
    EXPECT_FALSE(es->Click(*plain));
    img->object().SetActive(false);
    EXPECT_FALSE(es->Click(img->object()));
    img->object().SetActive(true);

    // Covered by a panel in front: the panel gets the press, as a finger's would.
    engine::Canvas* popup = MakeCanvas("Popup", 3);
    auto* cover = MakeImage(&popup->object(), "Cover", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
    cover->object().AddComponent<uitest::ClickOnly>();
    EXPECT_FALSE(es->Click(img->object()));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TakeJournal(), (Lines{"Cover.Down", "Cover.Click"}));
}

TEST_F(Events, HandlersThatDeactivateOrDestroyDuringDeliveryAreSafe) {
    TwoHalves();
    // The click handler hides the element; the release that follows finds nothing to call.
    struct Hider final : engine::Component, engine::IPointerDownHandler {
        void OnPointerDown(engine::PointerEventData&) override { object().SetActive(false); }
    };
    left->object().AddComponent<Hider>();
    Down({100, 600});
    Up({100, 600});
    EXPECT_FALSE(left->object().activeSelf());
    engine.Destroy(&right->object());
    Down({500, 600});  // the right half is destroyed at the end of the frame before
    Up({500, 600});
    engine.Frame(0.02f);
    EXPECT_EQ(es->Raycast({500, 600}), nullptr);
    EXPECT_EQ(es->pointerData(0)->pointerEnter, nullptr);
}

TEST_F(Events, OnlyTheCurrentEventSystemDispatches) {
    TwoHalves();
    engine::Object* second = engine.CreateObject("Second");
    auto* other = second->AddComponent<engine::EventSystem>();
    EXPECT_EQ(engine::EventSystem::current(), other);
    Down({100, 600});
    Up({100, 600});
    EXPECT_EQ(TakeJournal(), (Lines{"Left.Enter", "Left.Down", "Left.InitDrag", "Left.Up", "Left.Click"}));
    second->SetActive(false);
    EXPECT_EQ(engine::EventSystem::current(), es);
}

TEST_F(Events, ScrollGoesToTheNearestScrollHandlerUnderThePointer) {
    TwoHalves();
    input.Push({PointerEvent::Kind::Scroll, 0, {500, 600}, {}, {0, -2}});
    engine.Frame(0.02f);
    EXPECT_EQ(TakeJournal(), (Lines{"Right.Enter", "Right.Scroll"}));
    EXPECT_EQ(es->pointerData(0)->scrollDelta, Vec2(0, -2));
}

}  // namespace
