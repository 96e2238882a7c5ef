#include "engine/audio/audio_source.h"

#include "engine/audio/audio_service.h"

namespace engine {

void AudioSource::Play() {
    AudioService* s = AudioService::Current();
    if (!s) return;
    s->Stop(voice_);
    voice_ = {};
    if (clip) voice_ = s->Play(*this, *clip, audibleVolume(), pitch, loop, false);
}

void AudioSource::Stop() {
    if (AudioService* s = AudioService::Current()) s->StopAll(*this);
    voice_ = {};
}

void AudioSource::PlayOneShot(AssetRef<AudioClip> oneShot, float volumeScale) {
    AudioService* s = AudioService::Current();
    if (!s || !oneShot) return;
    s->Play(*this, *oneShot, audibleVolume(volumeScale), pitch, false, true);
}

bool AudioSource::isPlaying() const {
    const AudioService* s = AudioService::Current();
    return s && s->AnyPlaying(*this);
}

void AudioSource::SetVolume(float v) {
    volume = v;
    if (AudioService* s = AudioService::Current())
        s->ForEachVoice(*this, [&](VoiceId id, bool oneShot) {
            // A one-shot keeps its own scale: only the clip's voice follows the source exactly.
            if (!oneShot) s->SetVolume(id, audibleVolume());
        });
}

void AudioSource::SetPitch(float p) {
    pitch = p;
    if (AudioService* s = AudioService::Current()) s->ForEachVoice(*this, [&](VoiceId id, bool) { s->SetPitch(id, pitch); });
}

void AudioSource::SetLoop(bool l) {
    loop = l;
    if (AudioService* s = AudioService::Current()) s->SetLoop(voice_, loop);
}

void AudioSource::SetPaused(bool paused) {
    if (AudioService* s = AudioService::Current()) s->SetPaused(voice_, paused);
}

void AudioSource::SetMute(bool m) {
    const bool was = mute;
    mute = m;
    if (was == m) return;
    if (AudioService* s = AudioService::Current())
        s->ForEachVoice(*this, [&](VoiceId id, bool oneShot) {
            if (!oneShot) s->SetVolume(id, audibleVolume());
            else if (m) s->SetVolume(id, 0.0f);
        });
}

void AudioSource::OnCreate() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

void RegisterAudioTypes() {
    TypeRegistry::Global().Component<AudioSource>("AudioSource");
    // Clips are read from sound files by a file loader, never from JSON: without a factory the
    // asset database refuses a JSON file that claims to be one.
    TypeRegistry::Global().Asset<AudioClip>("AudioClip").newAsset = nullptr;
}

}  // namespace engine
