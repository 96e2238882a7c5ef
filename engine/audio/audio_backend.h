#pragma once
// What plays sound: a device backend behind one small interface. A voice is one playing
// copy of a clip; its id is a slot index with the slot's generation, so an id of a voice that
// ended never reaches the voice that reuses its slot.
//
// Backends: the null backend (no device; each voice keeps a timer so that "is it playing"
// holds for the clip's length over pitch) and the OpenAL backend.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class AudioClip;

struct VoiceId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no voice
    explicit operator bool() const { return generation != 0; }
    bool operator==(const VoiceId&) const = default;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // Opens the device. False (with `reason`) when there is none; then nothing else is called.
    virtual bool Open(std::string& reason) = 0;
    // Starts a voice; an empty id when the clip is empty or every voice is taken.
    virtual VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void SetLoop(VoiceId voice, bool loop) = 0;
    // A paused voice holds its place and its slot and still counts as playing; unpausing goes
    // on from there.
    virtual void SetPaused(VoiceId voice, bool paused) = 0;
    virtual bool IsPlaying(VoiceId voice) const = 0;
    // Scales every voice (0 mutes; voices keep playing silently).
    virtual void SetMasterVolume(float volume) = 0;
    // Called once a frame with the frame's unscaled time: timers advance, ended voices free
    // their slots.
    virtual void Advance(float seconds) = 0;
    // True when sound really reaches a device (the null backend: false).
    virtual bool audible() const = 0;
    virtual const char* name() const = 0;
};

std::unique_ptr<AudioBackend> CreateNullAudioBackend();
std::unique_ptr<AudioBackend> CreateOpenAlAudioBackend();

}  // namespace engine
