#pragma once
// The music: one looping track through its own audio source. The first player made keeps
// playing across scene loads (a later scene's copy steps aside), so the track runs on from one
// level to the next instead of starting again.
//
// It plays while the music setting is on. It holds its place while play is held by anything
// but the menu's wait for its first press (the quit question, the consent dialog, an advert's
// card), so the menu has music and a paused game is quiet. It ducks under the effects: a Duck
// brings its volume down to duckVolume at once, holds it there for the sound's length, and it
// comes back up over duckRecovery seconds of real time.
//
// A dump shows playing, paused and volume (the level it plays at now, before the master).
#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/singleton/behaviour_singleton.h"

class MusicPlayer final : public Kobu::BehaviourSingleton<MusicPlayer> {
public:
    engine::Handle<engine::AudioSource> source;  // its clip loops
    float volume = 1.0f;          // the track's own level, undisturbed
    float duckVolume = 0.45f;     // the share of it left under an effect
    float duckRecovery = 0.5f;    // seconds from ducked back to full
    float effectSeconds = 0.25f;  // how long a short effect keeps it ducked

    // Ducks under a short effect, or under a sound of `seconds`.
    void Duck() { Duck(effectSeconds); }
    void Duck(float seconds);
    // Follows the music setting: starts the track from its beginning, or stops it.
    void SetOn(bool on);

    bool playing() const;
    bool paused() const { return paused_; }
    float currentVolume() const;

    static void Reflect(engine::TypeBuilder<MusicPlayer>& t) {
        t.Field("source", &MusicPlayer::source)
            .Field("volume", &MusicPlayer::volume)
            .Field("duckVolume", &MusicPlayer::duckVolume)
            .Field("duckRecovery", &MusicPlayer::duckRecovery)
            .Field("effectSeconds", &MusicPlayer::effectSeconds)
            .Computed("playing", [](const MusicPlayer& m) { return m.playing(); })
            .Computed("paused", [](const MusicPlayer& m) { return m.paused(); })
            .Computed("currentVolume", [](const MusicPlayer& m) { return m.currentVolume(); });
    }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;

private:
    bool on_ = false;
    bool paused_ = false;
    float duckHold_ = 0;  // seconds left at the ducked level
    float duck_ = 1;      // 1: not ducked; duckVolume: fully ducked
};
