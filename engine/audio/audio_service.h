#pragma once
// The audio service: owns the backend and every voice, and knows which audio source each
// voice belongs to. Voices of a destroyed source stop with it; a scene unload stops whatever
// a destroyed scene left behind. Mute scales the master volume to 0: voices keep their
// timers, so the game behaves the same with sound off.
//
// The voices' clock runs on the frame's unscaled time (sound does not slow down with the
// time scale), advanced in the frame's tween phase, after the updates and routines.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/handle.h"

namespace engine {

class AudioClip;
class AudioSource;

// A voice in play, for diagnostics and tests.
struct VoiceInfo {
    std::string clip;    // the clip's name
    std::string source;  // the path of the source's object
    bool oneShot = false;
    bool loop = false;
    float volume = 1, pitch = 1;
};

class AudioService final : public EngineService {
public:
    // Opens `backend`; when it has no device, logs one warning and runs on the null backend.
    AudioService(Engine& engine, std::unique_ptr<AudioBackend> backend);
    ~AudioService() override;
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    // The service in use, or null.
    static AudioService* Current();

    VoiceId Play(AudioSource& owner, const AudioClip& clip, float volume, float pitch, bool loop, bool oneShot);
    void Stop(VoiceId voice);
    void StopAll(const AudioSource& owner);
    void SetVolume(VoiceId voice, float volume);
    void SetPitch(VoiceId voice, float pitch);
    void SetLoop(VoiceId voice, bool loop);
    void SetPaused(VoiceId voice, bool paused);
    bool IsPlaying(VoiceId voice) const;
    bool AnyPlaying(const AudioSource& owner) const;
    // Calls `fn` with each voice of `owner` still in play.
    template <class Fn>
    void ForEachVoice(const AudioSource& owner, Fn fn) {
        for (const Entry& e : entries_)
            if (e.owner.get() == &owner && backend_->IsPlaying(e.id)) fn(e.id, e.oneShot);
    }

    // The player's sound setting.
    void SetMuted(bool muted);
    // A mute for this run alone (the command line's): while it is on, SetMuted can't make the
    // game audible.
    void SetForcedMute(bool muted);
    // Whether the master volume is 0 now, by either.
    bool muted() const { return muted_ || forcedMute_; }

    AudioBackend& backend() { return *backend_; }
    std::vector<VoiceInfo> Voices() const;  // voices in play, in the order they started

    // Waits, in real time, until no voice that does not loop is sounding (at most `maxSeconds`).
    // Only an audible backend waits: a run that records its sound keeps every clip to its end.
    void WaitUntilQuiet(double maxSeconds);

    void OnTweens(float dt, float unscaledDt) override;
    void OnSceneUnloaded() override;

    // A pitch the backends accept: non-finite gives 1, and it is kept within 0.01..10.
    static float SafePitch(float pitch);

private:
    struct Entry {
        VoiceId id;
        Handle<AudioSource> owner;
        const AudioClip* clip = nullptr;
        bool oneShot = false;
        bool loop = false;
        float volume = 1, pitch = 1;
    };
    Entry* Find(VoiceId voice);
    void Reap();

    Engine* engine_;
    std::unique_ptr<AudioBackend> backend_;
    std::vector<Entry> entries_;
    static constexpr size_t kReapAtLeast = 64;
    size_t reapAt_ = kReapAtLeast;  // a start reaps first once there are this many entries
    bool muted_ = false;
    bool forcedMute_ = false;
    void ApplyMute();
};

}  // namespace engine
