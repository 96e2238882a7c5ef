#pragma once
// The silent backend: no device, but every voice keeps a play position that advances with
// the frame time times its pitch, so a voice counts as playing for exactly the clip's length
// over its pitch (forever when it loops). Headless runs and tests use it: deterministic.
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

class NullAudioBackend final : public AudioBackend {
public:
    bool Open(std::string& reason) override;
    VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void SetLoop(VoiceId voice, bool loop) override;
    void SetPaused(VoiceId voice, bool paused) override;
    bool IsPlaying(VoiceId voice) const override;
    void SetMasterVolume(float volume) override { masterVolume_ = volume; }
    void Advance(float seconds) override;
    bool audible() const override { return false; }
    const char* name() const override { return "null"; }

    // For tests.
    float masterVolume() const { return masterVolume_; }
    double position(VoiceId voice) const;  // seconds into the clip; -1 when not playing
    float volume(VoiceId voice) const;
    size_t activeVoices() const;

private:
    struct Voice {
        uint32_t generation = 0;
        bool active = false;
        double position = 0;
        double length = 0;
        float volume = 1, pitch = 1;
        bool loop = false;
        bool paused = false;
    };
    Voice* Find(VoiceId id);
    const Voice* Find(VoiceId id) const;

    void Release(Voice& v);

    std::vector<Voice> voices_;
    std::vector<uint32_t> freeSlots_;  // voices_ that are not active, a heap with the lowest on top
    float masterVolume_ = 1;
};

}  // namespace engine
