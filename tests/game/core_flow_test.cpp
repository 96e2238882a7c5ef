// The framework's flow: the level controller's set-up, and the flow controller's menu decision,
// play start and result step against windows that record what they are asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/ui/canvas.h"
#include "framework/playerstats/player_statistics.h"
#include "framework/windows/window_manager.h"
#include "game/core/game_manager.h"
#include "game/core/level_controller.h"

namespace {

using Kobu::PlayerStats::PlayerStatistics;
using Kobu::WindowsManager::WindowBase;
using Kobu::WindowsManager::WindowManager;
using Kobu::WindowsManager::Windows;
using Kobu::WindowsManager::WindowStates;

std::vector<std::string> journal;

class Counting final : public IClearable, public IResetable {
public:
    void Clear() override { journal.push_back("clear"); }
    void ResetObj() override { journal.push_back("reset"); }
};

std::vector<std::string> FlowLines(const engine::LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.Lines())
        if (l.text.rfind("Lvl", 0) == 0 || l.text.rfind("[WindowSystem]", 0) == 0) out.push_back(l.text);
    return out;
}

TEST(LevelController, ASetUpClearsResetsBuildsAndReportsInThatOrder) {
    engine::Engine engine;
    auto* lc = engine.CreateObject("Level")->AddComponent<LevelController>();
    Counting a, b;
    LevelController::AddClearable(&a);
    LevelController::AddClearable(&a);  // once is enough
    LevelController::AddResetable(&a);
    LevelController::AddClearable(&b);
    LevelController::RemoveClearable(&b);
    LevelController::RemoveResetable(&b);  // absent: nothing happens
    journal.clear();
    engine::LogCapture log;
    lc->SetUpLevel(nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"clear", "reset"}));
    EXPECT_EQ(FlowLines(log), (std::vector<std::string>{"Lvl cleared", "Lvl objects reset", "Lvl built", "Lvl Setup finished"}));
    LevelController::RemoveClearable(&a);
    LevelController::RemoveResetable(&a);
}

class Flow : public ::testing::Test {
protected:
    Flow() {
        engine::Prefs::Close();
        engine::Prefs::DeleteAll();
        PlayerStatistics::ResetForTests();
        engine.CreateObject("Level")->AddComponent<LevelController>();
        windows = engine.CreateObject("Windows")->AddComponent<WindowManager>();
        menu = Window("Menu", Windows::Menu, WindowStates::disabled);
        gameplay = Window("Gameplay", Windows::Gameplay, WindowStates::enabled);
        result = Window("Result", Windows::Result, WindowStates::disabled);
    }
    ~Flow() override { PlayerStatistics::ResetForTests(); }

    WindowBase* Window(const std::string& name, Windows id, WindowStates state) {
        engine::Object* o = engine.CreateObject(name);
        o->AddComponent<engine::Canvas>();
        auto* w = o->AddComponent<WindowBase>();
        w->window = id;
        w->state = state;
        const_cast<std::vector<engine::Handle<WindowBase>>&>(windows->windows()).emplace_back(w);
        return w;
    }
    void StoredLevel(int level) {
        engine::Prefs::SetString("PlayerData", "{\"level\":" + std::to_string(level) + "}");
        PlayerStatistics::ResetForTests();
    }
    GameManager& Start(int apearsUntil = -1, bool onlyFirst = false, bool restartOnLose = true) {
        engine::Object* o = engine.CreateObject("Flow");
        o->SetActive(false);
        gm = o->AddComponent<GameManager>();
        gm->_apearsUntil = apearsUntil;
        gm->_apearsOnlyFirstLvlAfterRestart = onlyFirst;
        gm->_restartOnLose = restartOnLose;
        o->SetActive(true);
        engine.Frame(0.0f);
        return *gm;
    }

    engine::Engine engine;
    WindowManager* windows = nullptr;
    WindowBase* menu = nullptr;
    WindowBase* gameplay = nullptr;
    WindowBase* result = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(Flow, WithTheDefaultsEverySetUpShowsTheMenuAndPlayStartsWhenTheMenuReportsThePress) {
    engine::LogCapture log;
    std::vector<int> started;
    const auto sub = GameManager::LevelStarted.Add([&](int l) { started.push_back(l); });
    Start();
    EXPECT_EQ(menu->state, WindowStates::enabled);
    EXPECT_EQ(gameplay->state, WindowStates::enabled);  // an overlay: the others stay
    EXPECT_TRUE(started.empty());
    gm->MenuHided();
    EXPECT_EQ(started, (std::vector<int>{0}));
    EXPECT_EQ(FlowLines(log).back(), "Lvl started 0");
    GameManager::LevelStarted.Remove(sub);
}

TEST_F(Flow, TheMenuAppearsOnlyBelowItsLevel) {
    for (int level : {0, 2, 3, 5}) {
        SCOPED_TRACE(level);
        StoredLevel(level);
        menu->state = WindowStates::disabled;
        engine::LogCapture log;
        Start(/*apearsUntil=*/3);
        const bool menuShown = level < 3;
        EXPECT_EQ(menu->state, menuShown ? WindowStates::enabled : WindowStates::disabled);
        EXPECT_EQ(log.Contains("Lvl started " + std::to_string(level)), !menuShown);
        engine::Destroy(&gm->object());
        engine.Frame(0.0f);
    }
}

TEST_F(Flow, OnlyTheFirstSetUpAfterARestartShowsTheMenu) {
    engine::LogCapture log;
    Start(/*apearsUntil=*/50, /*onlyFirst=*/true);
    EXPECT_EQ(menu->state, WindowStates::enabled);
    EXPECT_FALSE(log.Contains("Lvl started 0"));
    gm->GoToResult(true, 1);
    log.Clear();
    gm->GoToGamePlay();
    EXPECT_TRUE(log.Contains("Lvl started 1"));  // at once, whatever _apearsUntil holds
    EXPECT_EQ(gameplay->state, WindowStates::enabled);
    EXPECT_EQ(result->state, WindowStates::disabled);
}

TEST_F(Flow, AResultReportsTheStoredLevelAndAdvancesItUnlessALossRestarts) {
    struct Case {
        const char* name;
        bool win;
        bool restartOnLose;
        int after;
    };
    const Case cases[] = {
        {"win", true, true, 5},
        {"loss that restarts", false, true, 4},
        {"loss that moves on", false, false, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredLevel(4);
        result->state = WindowStates::disabled;
        Start(-1, false, c.restartOnLose);
        std::vector<std::string> finished;
        const auto sub = GameManager::LevelFinished.Add([&](bool w, int p, int l) {
            finished.push_back(std::string(w ? "won" : "lost") + " " + std::to_string(p) + " " + std::to_string(l));
        });
        engine::LogCapture log;
        gm->GoToResult(c.win, 1);
        GameManager::LevelFinished.Remove(sub);
        EXPECT_EQ(finished, (std::vector<std::string>{std::string(c.win ? "won" : "lost") + " 1 4"}));
        EXPECT_EQ(gm->Won(), c.win);
        EXPECT_EQ(gm->Place(), 1);
        EXPECT_EQ(result->state, WindowStates::enabled);
        EXPECT_EQ(PlayerStatistics::Level(), c.after);
        EXPECT_EQ(log.Contains("Lvl up to 5"), c.after == 5);
        // The record is stored as it changes.
        EXPECT_EQ(engine::Prefs::GetString("PlayerData"), "{\"level\":" + std::to_string(c.after) + "}");
        engine::Destroy(&gm->object());
        engine.Frame(0.0f);
    }
}

TEST_F(Flow, ResultOverGameplayIsAnOverlayOnlyWhenAsked) {
    Start();
    gm->_showResultOverGamePlay = true;
    gm->GoToResult(true, 1);
    EXPECT_EQ(gameplay->state, WindowStates::enabled);
    gm->GoToGamePlay();
    gm->_showResultOverGamePlay = false;
    gm->GoToResult(true, 1);
    EXPECT_EQ(gameplay->state, WindowStates::disabled);
}

}  // namespace
