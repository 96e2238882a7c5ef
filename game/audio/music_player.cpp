#include "game/audio/music_player.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/game_manager.h"
#include "game/core/player_settings.h"

void MusicPlayer::OnCreate() {
    BehaviourSingleton<MusicPlayer>::OnCreate();
    if (Instance() == this) engine::DontDestroyOnLoad(&object());
}

void MusicPlayer::OnStart() {
    if (Instance() != this) return;
    if (!source) {
        engine::Log::Error("MusicPlayer: " + object().Path() + " has no audio source; no music plays");
        return;
    }
    SetOn(PlayerSettings::MusicOn());
}

void MusicPlayer::SetOn(bool on) {
    engine::AudioSource* s = source.get();
    if (!s || on == on_) return;
    on_ = on;
    paused_ = false;
    if (on) {
        s->SetLoop(true);
        s->SetVolume(currentVolume());
        s->Play();
    } else {
        s->Stop();
    }
}

void MusicPlayer::Duck(float seconds) {
    duck_ = duckVolume;
    duckHold_ = std::max(duckHold_, seconds);
}

bool MusicPlayer::playing() const {
    const engine::AudioSource* s = source.get();
    return on_ && s && s->isPlaying() && !paused_;
}

float MusicPlayer::currentVolume() const { return volume * duck_; }

void MusicPlayer::OnUpdate() {
    engine::AudioSource* s = source.get();
    if (!s || !on_) return;
    // The menu's own wait is not a pause: it is where the track is first heard.
    const GameManager* flow = GameManager::Instance();
    const int menuHold = flow && flow->waitingForFirstPress() ? 1 : 0;
    const engine::Engine* e = engine::Engine::CurrentOrNull();
    const bool hold = e && e->playHolds() > menuHold;
    if (hold != paused_) {
        paused_ = hold;
        s->SetPaused(hold);
    }
    if (paused_) return;

    const float dt = engine::Time::unscaledDeltaTime();
    if (duckHold_ > 0) {
        duckHold_ = std::max(0.0f, duckHold_ - dt);
    } else if (duck_ < 1) {
        const float rate = duckRecovery > 0 ? (1 - duckVolume) / duckRecovery : 1e9f;
        duck_ = std::min(1.0f, duck_ + rate * dt);
    }
    s->SetVolume(currentVolume());
}
