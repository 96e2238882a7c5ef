/*
 * Keeps one entry per voice started, tying the backend's voice id to the source that owns it and
 * the settings last applied. Sources call in through Current(); volume and pitch are made finite
 * and clamped before they reach the backend, which does the playing and decides whether a voice
 * still plays. Entries may therefore outlast their sound until Reap compares the list with the
 * backend, once a frame after the clock advances, on a scene unload, or when a start finds the
 * list grown long. Queries ask the backend again, so a finished entry is not reported as playing.
 */
#include "engine/audio/audio_service.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
AudioService*& CurrentService() {
    static AudioService* s = nullptr;
    return s;
}
float SafeVolume(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
}  // namespace

// A null `backend` selects the null backend, whose Open cannot fail, so after this backend_ is set
// and open whatever the device did. The warning is built before the replacement so that it names
// the backend that failed.
AudioService::AudioService(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(&engine), backend_(std::move(backend)) {
    if (!backend_) backend_ = CreateNullAudioBackend();
    std::string reason;
    if (!backend_->Open(reason)) {
        Log::Warning("audio: " + reason + " (" + backend_->name() + "); the game runs without sound");
        backend_ = CreateNullAudioBackend();
        backend_->Open(reason);
    }
    engine_->AddService(this);
    CurrentService() = this;
}

// Clears the current pointer only if it is still this service, since a later one may have taken
// its place. The engine is called only while it is the current engine. Voices are stopped here,
// while backend_ still exists.
AudioService::~AudioService() {
    if (CurrentService() == this) CurrentService() = nullptr;
    if (Engine::CurrentOrNull() == engine_) engine_->RemoveService(this);
    for (const Entry& e : entries_) backend_->Stop(e.id);
}

AudioService* AudioService::Current() { return CurrentService(); }

// The lower bound keeps the pitch above zero, so a voice timed by length over pitch does end: 0
// becomes 0.01, and a 1 second clip then lasts 100 seconds.
float AudioService::SafePitch(float pitch) { return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 10.0f) : 1.0f; }

// Returns a null id, and records nothing, when the backend refuses the voice. The entry keeps a
// plain pointer to `clip`, which Voices reads later, so the clip must outlive its entry.
VoiceId AudioService::Play(AudioSource& owner, const AudioClip& clip, float volume, float pitch, bool loop,
                           bool oneShot) {
    volume = SafeVolume(volume);
    pitch = SafePitch(pitch);
    const VoiceId id = backend_->Play(clip, volume, pitch, loop);
    if (id) {
        // Finished voices are dropped each frame; here only when they may have piled up, so that
        // starting many voices in one frame costs no walk of all of them per start.
        if (entries_.size() >= reapAt_) Reap();
        entries_.push_back({id, Handle<AudioSource>(&owner), &clip, oneShot, loop, volume, pitch});
    }
    return id;
}

AudioService::Entry* AudioService::Find(VoiceId voice) {
    // From the newest: a voice is mostly set up right after it starts.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->id == voice) return &*it;
    return nullptr;
}

void AudioService::Stop(VoiceId voice) {
    if (!voice) return;
    backend_->Stop(voice);
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == voice; }),
                   entries_.end());
}

// Unlike Stop, this finds voices by owner, so it also reaches one-shots, whose ids the source does
// not keep.
void AudioService::StopAll(const AudioSource& owner) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) {
                                      if (e.owner.get() != &owner) return false;
                                      backend_->Stop(e.id);
                                      return true;
                                  }),
                   entries_.end());
}

// Changes an entry in place and must not add or remove any: AudioSource calls this and SetPitch
// from inside ForEachVoice, which is walking entries_.
void AudioService::SetVolume(VoiceId voice, float volume) {
    if (Entry* e = Find(voice)) {
        e->volume = SafeVolume(volume);
        backend_->SetVolume(voice, e->volume);
    }
}
void AudioService::SetPitch(VoiceId voice, float pitch) {
    if (Entry* e = Find(voice)) {
        e->pitch = SafePitch(pitch);
        backend_->SetPitch(voice, e->pitch);
    }
}
void AudioService::SetLoop(VoiceId voice, bool loop) {
    if (Entry* e = Find(voice)) {
        e->loop = loop;
        backend_->SetLoop(voice, loop);
    }
}
void AudioService::SetPaused(VoiceId voice, bool paused) {
    if (Find(voice)) backend_->SetPaused(voice, paused);
}
bool AudioService::IsPlaying(VoiceId voice) const { return voice && backend_->IsPlaying(voice); }

bool AudioService::AnyPlaying(const AudioSource& owner) const {
    for (const Entry& e : entries_)
        if (e.owner.get() == &owner && backend_->IsPlaying(e.id)) return true;
    return false;
}

void AudioService::SetMuted(bool muted) {
    muted_ = muted;
    ApplyMute();
}

void AudioService::SetForcedMute(bool muted) {
    forcedMute_ = muted;
    ApplyMute();
}

// Both mutes end in this one master volume, so lifting one leaves the game silent while the other
// is on.
void AudioService::ApplyMute() {
    backend_->SetMasterVolume(this->muted() ? 0.0f : 1.0f);
}

std::vector<VoiceInfo> AudioService::Voices() const {
    std::vector<VoiceInfo> out;
    for (const Entry& e : entries_) {
        if (!backend_->IsPlaying(e.id)) continue;
        const AudioSource* s = e.owner.get();
        out.push_back({e.clip ? e.clip->name : std::string(), s ? s->object().Path() : std::string(), e.oneShot,
                       e.loop, e.volume, e.pitch});
    }
    return out;
}

void AudioService::Reap() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) {
                                      if (!e.owner) {
                                          backend_->Stop(e.id);
                                          return true;
                                      }
                                      return !backend_->IsPlaying(e.id);
                                  }),
                   entries_.end());
    // The limit is twice what survived, so the cost of a walk is spread over many starts: 100
    // survivors give 200, while 10 give the minimum of 64.
    reapAt_ = std::max<size_t>(kReapAtLeast, 2 * entries_.size());
}

// The clock moves before the reap, so a voice that ends in this frame also loses its entry in this
// frame.
void AudioService::OnTweens(float /*dt*/, float unscaledDt) {
    backend_->Advance(unscaledDt);
    Reap();
}

void AudioService::OnSceneUnloaded() { Reap(); }

// Polls every 10 ms. Looping voices are ignored as they would never end; a voice the backend
// reports as playing while paused can hold the wait until the deadline.
void AudioService::WaitUntilQuiet(double maxSeconds) {
    if (!backend_->audible()) return;
    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + std::chrono::duration<double>(maxSeconds);
    for (;;) {
        bool sounding = false;
        for (const Entry& e : entries_)
            if (!e.loop && backend_->IsPlaying(e.id)) sounding = true;
        if (!sounding || Clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // No time is added; this lets the backend free the voices that ended during the wait before
    // their entries go.
    backend_->Advance(0);
    Reap();
}

}  // namespace engine
