#pragma once
// Audio clips and the sources that play them.
//
// There is no audio device behind these yet: a source accepts every request and sounds
// nothing, so `isPlaying` stays false. Game code can hold, configure and call sources today;
// the OpenAL backend will give the same calls a voice.
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

// A decoded sound. Its name (the file name without extension) is how the game asks for it.
// Clips come from .wav/.ogg files, which have no JSON form.
class AudioClip final : public Asset {
public:
    float length = 0;  // seconds
};

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = false;  // start `clip` when the source comes to life

    // Plays `clip` from its start, replacing what this source was playing.
    void Play();
    void Stop();
    // Plays `oneShot` once on top of whatever the source plays, at volume × volumeScale.
    // It does not touch `clip` and does not stop earlier one-shots.
    void PlayOneShot(AssetRef<AudioClip> oneShot, float volumeScale = 1.0f);
    // False while there is no audio device: nothing is sounding.
    bool isPlaying() const { return false; }

    static void Reflect(TypeBuilder<AudioSource>& t) {
        t.Field("clip", &AudioSource::clip)
            .Field("volume", &AudioSource::volume)
            .Field("pitch", &AudioSource::pitch)
            .Field("loop", &AudioSource::loop)
            .Field("playOnAwake", &AudioSource::playOnAwake);
    }

protected:
    void OnCreate() override;
};

// Registers "AudioSource" and the asset type "AudioClip".
void RegisterAudioTypes();

}  // namespace engine
