/*
 * Simulates playback with timers alone. Each voice sits in a slot of voices_, and its id pairs the
 * slot's index with a generation that changes on every start, so an id from an earlier use of the
 * slot finds nothing. Advance moves the positions and releases voices that reach their end; Stop
 * releases them early. Released slots go to a heap from which Play takes the next one.
 */
#include "engine/audio/null_audio_backend.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/audio/audio_clip.h"

namespace engine {

bool NullAudioBackend::Open(std::string& /*reason*/) { return true; }

VoiceId NullAudioBackend::Play(const AudioClip& clip, float volume, float pitch, bool loop) {
    if (clip.length <= 0) return {};
    // The lowest free slot, as a walk of the slots would find it.
    size_t slot = voices_.size();
    if (!freeSlots_.empty()) {
        // pop_heap moves the lowest index to the back, where it can be popped. With slots 5 and 2
        // free, the next voice gets 2.
        std::pop_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        voices_.emplace_back();
    }
    Voice& v = voices_[slot];
    // Skips 0 when the counter wraps, the value of a slot that has never played.
    v.generation = v.generation + 1 == 0 ? 1 : v.generation + 1;
    v.active = true;
    v.position = 0;
    v.length = clip.length;
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    v.paused = false;
    return {static_cast<uint32_t>(slot), v.generation};
}

NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) {
    if (!id || id.index >= voices_.size()) return nullptr;
    Voice& v = voices_[id.index];
    return v.active && v.generation == id.generation ? &v : nullptr;
}
const NullAudioBackend::Voice* NullAudioBackend::Find(VoiceId id) const {
    return const_cast<NullAudioBackend*>(this)->Find(id);
}

// Call this only on an active voice; a second call would put the slot in the heap twice and hand
// it to two voices.
void NullAudioBackend::Release(Voice& v) {
    v.active = false;
    freeSlots_.push_back(static_cast<uint32_t>(&v - voices_.data()));
    std::push_heap(freeSlots_.begin(), freeSlots_.end(), std::greater<>());
}

void NullAudioBackend::Stop(VoiceId voice) {
    if (Voice* v = Find(voice)) Release(*v);
}
void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (Voice* v = Find(voice)) v->volume = volume;
}
void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (Voice* v = Find(voice)) v->pitch = pitch;
}
void NullAudioBackend::SetLoop(VoiceId voice, bool loop) {
    if (Voice* v = Find(voice)) v->loop = loop;
}
void NullAudioBackend::SetPaused(VoiceId voice, bool paused) {
    if (Voice* v = Find(voice)) v->paused = paused;
}
bool NullAudioBackend::IsPlaying(VoiceId voice) const { return Find(voice) != nullptr; }

void NullAudioBackend::Advance(float seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative times.
    if (!(seconds > 0)) return;
    for (Voice& v : voices_) {
        if (!v.active || v.paused) continue;
        v.position += static_cast<double>(seconds) * v.pitch;
        // The small tolerance ends a voice on the expected frame when summed steps fall just short
        // of the length through rounding.
        if (v.position + 1e-9 < v.length) continue;
        // The overshoot carries into the next round: position 2.3 in a 2 second clip becomes 0.3.
        // Release does not resize voices_, so the walk stays valid.
        if (v.loop)
            v.position = std::fmod(v.position, v.length);
        else
            Release(v);
    }
}

double NullAudioBackend::position(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->position : -1.0;
}
float NullAudioBackend::volume(VoiceId voice) const {
    const Voice* v = Find(voice);
    return v ? v->volume : 0.0f;
}
size_t NullAudioBackend::activeVoices() const {
    size_t n = 0;
    for (const Voice& v : voices_) n += v.active ? 1 : 0;
    return n;
}

std::unique_ptr<AudioBackend> CreateNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

}  // namespace engine
