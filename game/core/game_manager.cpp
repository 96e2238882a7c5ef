#include "game/core/game_manager.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "framework/playerstats/player_statistics.h"
#include "framework/windows/window_manager.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level_controller.h"

using Kobu::PlayerStats::PlayerStatistics;
using Kobu::WindowsManager::WindowManager;
using Kobu::WindowsManager::Windows;

engine::Event<int> GameManager::LevelStarted;
engine::Event<bool, int, int> GameManager::LevelFinished;
engine::Event<bool> GameManager::WinEvent;

namespace {
struct EmptyHandlers {
    EmptyHandlers() {
        GameManager::LevelStarted.Add([](int) {});
        GameManager::LevelFinished.Add([](bool, int, int) {});
        GameManager::WinEvent.Add([](bool) {});
    }
};
const EmptyHandlers g_emptyHandlers;
}  // namespace

void GameManager::Reflect(engine::TypeBuilder<GameManager>& t) {
    t.Header("TutorialSetUp")
        .Field("_apearsUntil", &GameManager::_apearsUntil)
        .Field("_apearsOnlyFirstLvlAfterRestart", &GameManager::_apearsOnlyFirstLvlAfterRestart)
        .Header("ResultSetUp")
        .Field("_showResultOverGamePlay", &GameManager::_showResultOverGamePlay)
        .Field("_restartOnLose", &GameManager::_restartOnLose)
        .Header("Levels")
        .Field("_levelsData", &GameManager::_levelsData)
        .Method("MenuHided", &GameManager::MenuHided)
        .Method("GoToGamePlay", &GameManager::GoToGamePlay);
}

void GameManager::OnValidate() {
    // The editor offers -1 to 100 for this setting.
    const int clamped = std::clamp(_apearsUntil, -1, 100);
    if (clamped != _apearsUntil) {
        engine::Log::Warning("GameManager " + object().Path() + ": _apearsUntil " + std::to_string(_apearsUntil) +
                             " is outside -1..100; using " + std::to_string(clamped));
        _apearsUntil = clamped;
    }
}

void GameManager::OnStart() { SetUp(); }

void GameManager::OnDestroy() {
    trackHold_.Release();
    BehaviourSingleton::OnDestroy();
}

void GameManager::SetUp() {
    playStarted_ = false;
    const int level = PlayerStatistics::Level();
    if (LevelController* lc = LevelController::Instance())
        lc->SetUpLevel(_levelsData ? _levelsData->GetLevel(level) : nullptr);
    else
        engine::Log::Error("GameManager " + object().Path() + ": no LevelController in the scene");

    bool showMenu = true;
    if (_apearsOnlyFirstLvlAfterRestart) {
        showMenu = _firstGame;
        _firstGame = false;
    } else if (_apearsUntil != -1 && level >= _apearsUntil) {
        showMenu = false;
    }
    if (!showMenu) {
        Play();
        return;
    }
    WindowManager* wm = WindowManager::Instance();
    if (!wm) {
        engine::Log::Error("GameManager " + object().Path() + ": no WindowManager in the scene");
        return;
    }
    // Only a menu that is there can take the press that ends the hold: without one, play
    // starts at once rather than being held for good.
    const auto& windows = wm->windows();
    if (std::none_of(windows.begin(), windows.end(), [](const auto& w) { return w && w->window == Windows::Menu; })) {
        engine::Log::Error("GameManager " + object().Path() + ": the WindowManager lists no Menu window; play starts at once");
        Play();
        return;
    }
    const GameConfig* config = _GameManager::GameConfig();
    if (config && config->holdTrackUntilFirstPress) trackHold_.Take();
    wm->Show(Windows::Menu, true);
}

void GameManager::Play() {
    trackHold_.Release();
    playStarted_ = true;
    const int level = PlayerStatistics::Level();
    LevelStarted.Raise(level);
    engine::Log::Info("Lvl started " + std::to_string(level));
}

void GameManager::MenuHided() {
    if (trackHold_.held()) startPressFrame_ = engine::Time::frameCount();
    Play();
}

bool GameManager::PressOnlyStartsPlay() const {
    return trackHold_.held() || startPressFrame_ == engine::Time::frameCount();
}

bool GameManager::PlayBegun() {
    const GameManager* gm = Instance();
    return gm && gm->playStarted_;
}

void GameManager::GoToResult(bool win, int place) {
    LevelFinished.Raise(win, place, PlayerStatistics::Level());
    won_ = win;
    WinEvent.Raise(win);
    place_ = place;
    if (WindowManager* wm = WindowManager::Instance()) wm->Show(Windows::Result, _showResultOverGamePlay);
    if (win || !_restartOnLose) NextLevel();
}

void GameManager::NextLevel() {
    PlayerStatistics::UpLevel();
    engine::Log::Info("Lvl up to " + std::to_string(PlayerStatistics::Level()));
}

void GameManager::GoToGamePlay() {
    if (WindowManager* wm = WindowManager::Instance()) wm->Show(Windows::Gameplay, false);
    SetUp();
}
