// The OpenAL backend: one AL source per voice, one AL buffer per clip (made on first play).
// Sources are 2D: relative to the listener, at its position.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/openal_library.h"

namespace engine {

namespace {

// At this many voices in use, a further Play returns a null id; no sounding voice is cut off to
// make room.
constexpr size_t kMaxVoices = 64;

// While the device is probed, the sound libraries' own complaints (one per driver tried) go
// nowhere, so that a machine without sound gets the one warning of the audio service. Setting
// ALSOFT_LOGLEVEL shows them again.
class QuietStderr {
public:
    // Points the process's stderr at /dev/null and keeps a duplicate of the real one in saved_.
    // The flush comes first so text already buffered still reaches the real stderr.
    QuietStderr() {
        if (std::getenv("ALSOFT_LOGLEVEL")) return;
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        // If a step fails, stderr is put back at once. After a successful dup2, stderr has its own
        // reference to /dev/null, so the first descriptor can be closed.
        if (saved_ < 0 || devnull < 0 || dup2(devnull, STDERR_FILENO) < 0) Restore();
        if (devnull >= 0) close(devnull);
    }
    ~QuietStderr() { Restore(); }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    // Flushes before switching back, so text buffered while quiet is dropped too. Setting saved_
    // to -1 makes a second call, such as the destructor's after a failed setup, do nothing.
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int saved_ = -1;
};

// Voices are slots in voices_, each with an AL source that is reused from sound to sound. An id
// holds the slot's index and generation, so an old id does not reach the slot's next sound. Open
// must succeed before other calls, since they use al_ without checking it.
class OpenAlAudioBackend final : public AudioBackend {
public:
    // The order matters: OpenAL refuses to delete a buffer still attached to a source, so sources
    // go first. The context must no longer be current when destroyed, and the device closes after
    // its context.
    ~OpenAlAudioBackend() override {
        if (!context_) return;
        for (Voice& v : voices_) {
            al_->alSourceStop(v.source);
            al_->alDeleteSources(1, &v.source);
        }
        for (auto& [serial, buffer] : buffers_) al_->alDeleteBuffers(1, &buffer);
        al_->alcMakeContextCurrent(nullptr);
        al_->alcDestroyContext(context_);
        al_->alcCloseDevice(device_);
    }

    // A failure leaves context_ null and the device closed, so the destructor then has nothing to
    // undo.
    bool Open(std::string& reason) override {
        std::string loadError;
        al_ = LoadOpenAl(loadError);
        if (!al_) {
            reason = "no sound device could be opened: " + loadError;
            return false;
        }
        {
            // The inner scope limits the silence to the device probe; stderr is back before
            // anything else runs.
            QuietStderr quiet;
            device_ = al_->alcOpenDevice(nullptr);
        }
        if (!device_) {
            reason = "no sound device could be opened";
            return false;
        }
        context_ = al_->alcCreateContext(device_, nullptr);
        if (!context_ || !al_->alcMakeContextCurrent(context_)) {
            reason = "the sound device refused a context";
            if (context_) al_->alcDestroyContext(context_);
            context_ = nullptr;
            al_->alcCloseDevice(device_);
            device_ = nullptr;
            return false;
        }
        al_->alListener3f(AL_POSITION, 0, 0, 0);
        return true;
    }

    VoiceId Play(const AudioClip& clip, float volume, float pitch, bool loop) override {
        // The call to samples() decodes a compressed clip on its first play, so that start costs
        // more than later ones. A clip that failed to decode is empty and gets no voice.
        if (clip.samples().empty() || clip.channels < 1 || clip.channels > 2) return {};
        // The buffer is obtained before a slot is taken, so a failed upload leaves no slot marked
        // in use.
        const ALuint buffer = BufferOf(clip);
        if (!buffer) return {};
        Voice* v = FreeVoice();
        if (!v) return {};
        ++v->generation;
        if (v->generation == 0) v->generation = 1;
        v->inUse = true;
        // A source keeps its settings from its last sound, so each one is set again. The stop
        // comes first because OpenAL rejects a new buffer on a playing or paused source.
        al_->alSourceStop(v->source);
        al_->alSourcei(v->source, AL_BUFFER, static_cast<ALint>(buffer));
        al_->alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
        al_->alSource3f(v->source, AL_POSITION, 0, 0, 0);
        al_->alSourcef(v->source, AL_GAIN, volume);
        al_->alSourcef(v->source, AL_PITCH, pitch);
        al_->alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        al_->alSourcePlay(v->source);
        return {static_cast<uint32_t>(v - voices_.data()), v->generation};
    }

    void Stop(VoiceId id) override {
        if (Voice* v = Find(id)) {
            al_->alSourceStop(v->source);
            // Detaches the buffer so an idle source does not keep it in use.
            al_->alSourcei(v->source, AL_BUFFER, 0);
            v->inUse = false;
        }
    }
    void SetVolume(VoiceId id, float volume) override {
        if (Voice* v = Find(id)) al_->alSourcef(v->source, AL_GAIN, volume);
    }
    void SetPitch(VoiceId id, float pitch) override {
        if (Voice* v = Find(id)) al_->alSourcef(v->source, AL_PITCH, pitch);
    }
    void SetLoop(VoiceId id, bool loop) override {
        if (Voice* v = Find(id)) al_->alSourcei(v->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    }
    void SetPaused(VoiceId id, bool paused) override {
        Voice* v = Find(id);
        if (!v) return;
        // The state is checked because alSourcePlay on a source already playing restarts it from
        // the beginning, and on a finished one plays it again. Only a paused source resumes.
        ALint state = AL_STOPPED;
        al_->alGetSourcei(v->source, AL_SOURCE_STATE, &state);
        if (paused && state == AL_PLAYING) al_->alSourcePause(v->source);
        if (!paused && state == AL_PAUSED) al_->alSourcePlay(v->source);
    }
    bool IsPlaying(VoiceId id) const override {
        const Voice* v = const_cast<OpenAlAudioBackend*>(this)->Find(id);
        return v && Playing(*v);
    }
    void SetMasterVolume(float volume) override { al_->alListenerf(AL_GAIN, volume); }

    // The device keeps its own time, so the seconds are unused. This frees the slots of sounds
    // that ended by themselves; until it runs they stay in use and FreeVoice passes them over.
    void Advance(float /*seconds*/) override {
        for (Voice& v : voices_)
            if (v.inUse && !Playing(v)) {
                al_->alSourcei(v.source, AL_BUFFER, 0);
                v.inUse = false;
            }
    }
    bool audible() const override { return true; }
    const char* name() const override { return "openal"; }

private:
    struct Voice {
        ALuint source = 0;
        uint32_t generation = 0;
        bool inUse = false;
    };

    // Paused counts as playing; otherwise Advance would free a paused voice and it could not be
    // resumed.
    bool Playing(const Voice& v) const {
        ALint state = AL_STOPPED;
        al_->alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        return state == AL_PLAYING || state == AL_PAUSED;
    }

    Voice* Find(VoiceId id) {
        if (!id || id.index >= voices_.size()) return nullptr;
        Voice& v = voices_[id.index];
        return v.inUse && v.generation == id.generation ? &v : nullptr;
    }

    // Takes the first idle slot, or makes a new source below the limit. The pointer is good only
    // until the next call, as push_back may move the voices.
    Voice* FreeVoice() {
        for (Voice& v : voices_)
            if (!v.inUse) return &v;
        if (voices_.size() >= kMaxVoices) return nullptr;
        Voice v;
        // OpenAL holds an error until it is read, so an older one is cleared here to keep it from
        // being taken for a failure of the next call.
        al_->alGetError();
        al_->alGenSources(1, &v.source);
        if (al_->alGetError() != AL_NO_ERROR) return nullptr;
        voices_.push_back(v);
        return &voices_.back();
    }

    // Uploads a clip once and returns 0 on failure. Failures are not stored, so the next play
    // tries again. Buffers stay until the backend is destroyed.
    ALuint BufferOf(const AudioClip& clip) {
        if (auto it = buffers_.find(clip.serial()); it != buffers_.end()) return it->second;
        ALuint buffer = 0;
        al_->alGetError();
        al_->alGenBuffers(1, &buffer);
        if (al_->alGetError() != AL_NO_ERROR) return 0;
        // The size is in bytes: one second of stereo at 44100 Hz is 88200 samples, or 176400
        // bytes.
        al_->alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples().data(),
                     static_cast<ALsizei>(clip.samples().size() * sizeof(int16_t)), clip.sampleRate);
        if (al_->alGetError() != AL_NO_ERROR) {
            al_->alDeleteBuffers(1, &buffer);
            return 0;
        }
        buffers_.emplace(clip.serial(), buffer);
        return buffer;
    }

    const OpenAlLibrary* al_ = nullptr;
    ALCdevice* device_ = nullptr;
    // Non-null only after Open succeeded, which is what the destructor tests.
    ALCcontext* context_ = nullptr;
    std::vector<Voice> voices_;  // never shrinks: ids keep their index
    // Keyed by the clip's serial rather than its address, so a new clip at a freed clip's address
    // cannot get the old sound.
    std::unordered_map<uint64_t, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateOpenAlAudioBackend() { return std::make_unique<OpenAlAudioBackend>(); }

}  // namespace engine
