#pragma once
// The audio source component: plays its clip (Play, replacing what it played) and one-shots
// on top (PlayOneShot, overlapping each other) through the audio service. With no service
// (a bare engine in a test) every call is accepted and nothing plays.
//
// Fields are set from data; code that changes volume, pitch, loop or mute while the source
// plays uses the setters, which reach the voices in play at once. Disabling or destroying the
// source stops all its voices.
#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;  // 0..1
    float pitch = 1.0f;   // playback speed; kept within 0.01..10
    bool loop = false;
    bool playOnAwake = false;  // start `clip` when the source comes to life
    bool mute = false;         // plays silently: timers run, nothing is heard

    // Plays `clip` from its start, replacing what this source was playing (one-shots go on).
    void Play();
    // Stops the clip and every one-shot of this source.
    void Stop();
    // Plays `oneShot` once on top of whatever the source plays, at volume × volumeScale and
    // the source's pitch. It does not touch `clip` and does not stop earlier one-shots.
    void PlayOneShot(AssetRef<AudioClip> oneShot, float volumeScale = 1.0f);
    // True while the clip or any one-shot of this source sounds.
    bool isPlaying() const;

    void SetVolume(float v);
    void SetPitch(float p);
    void SetLoop(bool l);  // the clip's voice; one-shots never loop
    void SetMute(bool m);
    // Pauses the clip's voice where it is (one-shots go on); unpausing resumes it.
    void SetPaused(bool paused);

    static void Reflect(TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake)
            .Field("mute", &AudioSource::mute);
    }

protected:
    void OnCreate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    float audibleVolume(float scale = 1.0f) const { return mute ? 0.0f : volume * scale; }
    VoiceId voice_;  // the clip's voice; one-shots are known only to the service
};

// Registers "AudioSource" and the asset type "AudioClip" (read from .wav and .ogg files).
void RegisterAudioTypes();

}  // namespace engine
