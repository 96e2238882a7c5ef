// The tap source: a full-screen element of the interface, behind everything else, calls
// InputController.OnTapDown on a press through a pointer trigger entry bound in data; a tap
// counts while the level accepts taps, and after the level's end the element (the controller's
// object) is inactive, so taps reach nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core_test_support.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "framework/input/pointer_event_trigger.h"
#include "joystick/non_drawing_graphic.h"
#include "game/core/_game_manager.h"
#include "game/cutting/input_controller.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

using gametest::GameTest;

namespace {

// Links in a call resolve against the active scene, as they would in the scene's own file.
class SceneLinks final : public engine::LoadContext {
public:
    engine::Object* FindObject(std::string_view path) override { return engine::Engine::Current().Find(path); }
    const engine::Asset* LoadAsset(std::string_view path, std::type_index) override {
        throw engine::FieldError("no assets in this test: " + std::string(path));
    }
};

class TapSource : public GameTest {
protected:
    void SetUp() override {
        GameConfig& config = gametest::NewConfig();
        config.levelContainerAsset = &gametest::NewContainer(1);
        config.delayBeforeResultWin = 0.5f;
        config.delayBeforeResultLose = 0.5f;
        LoadGameplay(&config);
        stage = _GameManager::stageManager();
        ASSERT_NE(stage, nullptr);
        _GameManager::stageProgressManager()->OnTapEvent.Add([this] { ++taps; });

        // As the gameplay scene has it: an event system, and a canvas with the full-screen
        // surface that holds the controller and the trigger entry bound to it.
        engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        engine::Object* canvas = engine.CreateObject("TapCanvas");
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>()->sortingOrder = -10;
        controllerObject = engine.CreateObject("TapSurface", &canvas->transform());
        auto* rt = controllerObject->AddComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        controllerObject->AddComponent<Quillet::Runtime::InterfaceSystem::NonDrawingGraphic>();
        controllerObject->AddComponent<InputController>();
        auto* trigger = controllerObject->AddComponent<Kobu::InputSystem::PointerEventTrigger>();
        Kobu::InputSystem::PointerEventTrigger::Entry entry;
        SceneLinks links;
        engine::FieldCodec<Kobu::InputSystem::PointerEventTrigger::Entry>::Read(
            engine::Json::parse(R"({"eventID": "PointerDown", "callback": [{"target": "/TapCanvas/TapSurface",
                                   "component": "InputController", "method": "OnTapDown"}]})"),
            entry, links);
        trigger->triggers().push_back(entry);
        engine.Frame(0.02f);
    }

    void Tap() {
        const engine::Vec2 centre = input.screenSize() * 0.5f;
        input.Push({engine::PointerEvent::Kind::Down, 0, centre, {}});
        input.Push({engine::PointerEvent::Kind::Up, 0, centre, {}});
        engine.Frame(0.02f);
    }

    engine::InputSystem input{engine};
    StageManager* stage = nullptr;
    engine::Object* controllerObject = nullptr;
    int taps = 0;
};

}  // namespace

TEST_F(TapSource, EveryTapRaisesTheTapEventOnceWhileTapsAreAccepted) {
    Tap();
    EXPECT_EQ(taps, 1);
    Tap();
    Tap();
    EXPECT_EQ(taps, 3);
}

TEST_F(TapSource, TheTapCountsOnThePressAnywhereOnTheScreenWithAnyFinger) {
    using K = engine::PointerEvent::Kind;
    input.Push({K::Down, 3, {5, 5}, {}});
    engine.Frame(0.02f);
    EXPECT_EQ(taps, 1);  // before the finger lifts
    input.Push({K::Down, 4, {700, 1270}, {}});
    engine.Frame(0.02f);
    EXPECT_EQ(taps, 2);  // a second finger while the first is down
    input.Push({K::Up, 3, {5, 5}, {}});
    input.Push({K::Up, 4, {700, 1270}, {}});
    engine.Frame(0.02f);
    EXPECT_EQ(taps, 2);
}

TEST_F(TapSource, AnElementInFrontTakesThePressInstead) {
    engine::Object* hud = engine.CreateObject("Hud");
    hud->AddComponent<engine::RectTransform>();
    hud->AddComponent<engine::Canvas>();
    engine::Object* panel = engine.CreateObject("Panel", &hud->transform());
    panel->AddComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    panel->AddComponent<Quillet::Runtime::InterfaceSystem::NonDrawingGraphic>();
    Tap();  // the centre of the screen is under the panel
    EXPECT_EQ(taps, 0);
    input.Push({engine::PointerEvent::Kind::Down, 0, {20, 20}, {}});
    engine.Frame(0.02f);
    EXPECT_EQ(taps, 1);
}

TEST_F(TapSource, TapsWhileTapsAreRefusedRaiseNothing) {
    stage->canTap = false;
    Tap();
    EXPECT_EQ(taps, 0);

    stage->canTap = true;
    stage->FailGame();  // refuses taps at once, well before the level's end
    Tap();
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(stage->isLevelEnded());
    EXPECT_TRUE(controllerObject->activeSelf());
}

class TapSourceAfterTheEnd : public TapSource, public ::testing::WithParamInterface<bool> {};

TEST_P(TapSourceAfterTheEnd, TheControllerGoesInactiveAndTapsReachNothing) {
    const bool victory = GetParam();
    victory ? stage->WinGame() : stage->FailGame();
    Frames(4);
    ASSERT_TRUE(stage->isLevelEnded());
    EXPECT_FALSE(controllerObject->activeSelf());

    // Even with taps accepted (as they still are after a win), nothing reaches the level.
    stage->canTap = true;
    Tap();
    EXPECT_EQ(taps, 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, TapSourceAfterTheEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Won" : "Lost"; });

TEST(TapSourceWithoutStage, ReportsOnceAndDropsTaps) {
    engine::Engine engine;  // no gameplay bootstrap: nothing is published
    engine::LogCapture log;
    auto* controller = engine.CreateObject("InputController")->AddComponent<InputController>();
    controller->OnTapDown();
    engine.Frame(0.02f);
    int errors = 0;
    for (const engine::LogLine& line : log.Lines())
        if (line.level == engine::LogLevel::Error && line.text.find("InputController") != std::string::npos) ++errors;
    EXPECT_EQ(errors, 1);
}
