// The tap source: a full-screen pointer area calls InputController.OnTapDown through a call
// bound in data; a tap counts while the level accepts taps, and after the level's end the
// controller's object is inactive, so taps reach nothing.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core_test_support.h"
#include "engine/input/input.h"
#include "engine/ui/persistent_call.h"
#include "engine/ui/pointer_area.h"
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

        controllerObject = engine.CreateObject("InputController");
        controllerObject->AddComponent<InputController>();

        // The full-screen area sits on its own object, as a canvas would hold it.
        auto* area = engine.CreateObject("TouchArea")->AddComponent<engine::PointerArea>();
        engine::PersistentCall call;
        SceneLinks links;
        engine::FieldCodec<engine::PersistentCall>::Read(
            engine::Json{{"target", "/InputController"}, {"component", "InputController"}, {"method", "OnTapDown"}},
            call, links);
        area->onPointerDown.push_back(call);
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
