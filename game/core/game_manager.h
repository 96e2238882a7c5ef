#pragma once
// The framework's flow controller for the menu, gameplay and result windows. On start it sets
// the level up through the level controller and shows the menu over it, or starts play at once
// as its settings say. It counts levels with the stored player level (PlayerStatistics), which
// only its result step advances; the bootstrap's own level counter is another one.
#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "framework/levels/levels_data.h"
#include "framework/singleton/behaviour_singleton.h"

class GameManager final : public Kobu::BehaviourSingleton<GameManager> {
public:
    // Each starts with one handler that does nothing.
    static engine::Event<int> LevelStarted;               // the stored level
    static engine::Event<bool, int, int> LevelFinished;   // won, place, the stored level before any advance
    static engine::Event<bool> WinEvent;

    void MenuHided();
    void GoToResult(bool win, int place);
    void GoToGamePlay();

    bool Won() const { return won_; }
    int Place() const { return place_; }

    int _apearsUntil = -1;  // the menu shows while the stored level is below this; -1: always
    bool _apearsOnlyFirstLvlAfterRestart = false;
    bool _showResultOverGamePlay = false;
    bool _restartOnLose = true;
    engine::AssetRef<Kobu::Core::Levels::LevelsData> _levelsData;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

protected:
    void OnStart() override;
    void OnValidate() override;

private:
    void SetUp();
    void Play();
    void NextLevel();

    bool _firstGame = true;
    bool won_ = false;
    int place_ = 0;
};
