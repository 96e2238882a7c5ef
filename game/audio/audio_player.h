#pragma once
// Plays one-shot clips through the audio source on its own object; one-shots overlap.
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"

class AudioPlayer final : public engine::Component {
public:
    void Play(engine::AssetRef<engine::AudioClip> clip);
    // `volume` scales the source's volume for this one-shot only.
    void Play(engine::AssetRef<engine::AudioClip> clip, float volume);

    engine::AudioSource* audioSource() const { return audioSource_.get(); }

protected:
    void OnCreate() override;

private:
    engine::Handle<engine::AudioSource> audioSource_;
};
