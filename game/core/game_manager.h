#pragma once
// The framework's flow controller for the menu, gameplay and result windows. On start it sets
// the level up through the level controller and shows the menu over it, or starts play at once
// as its settings say. It counts levels with the stored player level (PlayerStatistics), which
// only its result step advances; the bootstrap's own level counter is another one.
//
// When the configuration says so (GameConfig::holdTrackUntilFirstPress), the level waits under
// the menu: play is held from the set-up until the menu reports its press, and that press only
// starts play (the tap source asks PressOnlyStartsPlay and lets it go).
#include <cstdint>

#include "engine/core/asset.h"
#include "engine/core/event.h"
#include "engine/core/play_hold.h"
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

    // Whether play of the level set up last has begun (the menu has gone, or was skipped).
    bool playStarted() const { return playStarted_; }
    // Whether a press now only starts play: the track waits for it under the menu, or it is the
    // press that started play in this very frame (the tap source hears it after the menu).
    bool PressOnlyStartsPlay() const;
    // Whether the menu holds play over the level, waiting for its press.
    bool waitingForFirstPress() const { return trackHold_.held(); }
    // Whether play has begun in the gameplay scene now running. It stays so until the scene is
    // replaced, through the level's end and its result panel.
    static bool PlayBegun();

    int _apearsUntil = -1;  // the menu shows while the stored level is below this; -1: always
    bool _apearsOnlyFirstLvlAfterRestart = false;
    bool _showResultOverGamePlay = false;
    bool _restartOnLose = true;
    engine::AssetRef<Kobu::Core::Levels::LevelsData> _levelsData;

    static void Reflect(engine::TypeBuilder<GameManager>& t);

protected:
    void OnStart() override;
    void OnValidate() override;
    void OnDestroy() override;

private:
    void SetUp();
    void Play();
    void NextLevel();

    bool _firstGame = true;
    bool won_ = false;
    int place_ = 0;
    bool playStarted_ = false;
    engine::PlayHold trackHold_;       // taken while the menu waits over a held track
    int64_t startPressFrame_ = -1;    // the frame whose press released that hold
};
