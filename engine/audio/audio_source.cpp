#include "engine/audio/audio_source.h"

namespace engine {

// Without a device these calls have nothing to drive. They are kept as real entry points so
// that callers and data are already right when a backend is added.
void AudioSource::Play() {}
void AudioSource::Stop() {}
void AudioSource::PlayOneShot(AssetRef<AudioClip> /*oneShot*/, float /*volumeScale*/) {}

void AudioSource::OnCreate() {
    if (playOnAwake) Play();
}

void RegisterAudioTypes() {
    TypeRegistry::Global().Component<AudioSource>("AudioSource");
    // Clips are read from sound files by a file loader, never from JSON: without a factory the
    // asset database refuses a JSON file that claims to be one.
    TypeRegistry::Global().Asset<AudioClip>("AudioClip").newAsset = nullptr;
}

}  // namespace engine
