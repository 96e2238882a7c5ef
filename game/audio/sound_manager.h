#pragma once
// Named sound effects from a list of audio-source templates (a sound's name is its template
// clip's name). The first request for a name copies its template; later requests reuse the
// first copy made for it, unless a copy of that name still counts as playing: then a further
// copy is made, so overlapping requests sound together. One global speed is the pitch of
// every copy.
//
// "Counts as playing" is a time window, not the source's real state: each start keeps the
// copy in `playingSoundAudioSourcesList` for its clip's length in game seconds (pitch and loop
// do not change it). Copies are children of the manager, survive scene loads with it and are
// never destroyed.
//
// A copy is not started by this code: it sounds because its template plays when created
// (playOnAwake). A template without that setting is silent on its first use.
#include <deque>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "framework/singleton/behaviour_singleton.h"

class SoundManager final : public Kobu::BehaviourSingleton<SoundManager> {
public:
    // Editor field: the templates.
    std::vector<engine::Handle<engine::AudioSource>> audioSources;
    // Every copy made, in order of making.
    std::vector<engine::Handle<engine::AudioSource>> instantiatedAudioSources;
    // Copies within their window of one clip length since their last start. Windows mostly end
    // in the order they began: the front is where they leave.
    std::deque<engine::Handle<engine::AudioSource>> playingSoundAudioSourcesList;

    // Plays the sound named `clipName`; a name no template has logs "no audio required".
    void PlaySound(const std::string& clipName, bool loop) { PlaySound(clipName, loop, 1.0f, 1.0f); }
    // The same at `pitchScale` × its usual pitch and `volumeScale` × its template's volume, for
    // this start alone (a later start or a speed change sets the pitch afresh).
    void PlaySound(const std::string& clipName, bool loop, float pitchScale, float volumeScale);

    float SoundSpeed() const { return soundSpeed; }
    // Stores the speed, then applies it to every copy made so far.
    void SetSoundSpeed(float value);
    // The pitch of every copy becomes soundSpeed; nothing starts or stops.
    void PlaySoundWithNewSpeed();

    static void Reflect(engine::TypeBuilder<SoundManager>& t) { t.Field("audioSources", &SoundManager::audioSources); }

protected:
    void OnCreate() override;

private:
    engine::AudioSource* instantiateSound(const std::string& clipName);
    const engine::AudioSource* templateFor(const std::string& clipName) const;
    void addPlayingSoundTemporarily(engine::AudioSource* source);
    engine::Routine removePlayingSoundFromList(engine::Handle<engine::AudioSource> source, float seconds);

    float soundSpeed = 1.0f;
};
