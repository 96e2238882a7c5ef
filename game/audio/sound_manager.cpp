#include "game/audio/sound_manager.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace {
bool Matches(const engine::AudioSource* source, const std::string& clipName) {
    return source && source->clip && source->clip->name == clipName;
}
}  // namespace

void SoundManager::OnCreate() {
    BehaviourSingleton<SoundManager>::OnCreate();
    // A duplicate has just been removed; only the registered manager keeps its object.
    if (Instance() == this) engine::DontDestroyOnLoad(&object());
}

void SoundManager::PlaySound(const std::string& clipName, bool loop) {
    for (const auto& playing : playingSoundAudioSourcesList)
        if (Matches(playing.get(), clipName)) {
            // Overlap: the new copy sounds with its template's own loop and pitch.
            instantiateSound(clipName);
            return;
        }

    engine::AudioSource* source = nullptr;
    for (const auto& copy : instantiatedAudioSources)
        if (Matches(copy.get(), clipName)) {
            source = copy.get();
            break;
        }
    if (!source) {
        source = instantiateSound(clipName);
        if (!source) return;
    } else {
        source->Play();
        addPlayingSoundTemporarily(source);
    }
    source->SetLoop(loop);
    source->SetPitch(soundSpeed);
}

void SoundManager::SetSoundSpeed(float value) {
    soundSpeed = value;
    PlaySoundWithNewSpeed();
}

void SoundManager::PlaySoundWithNewSpeed() {
    for (const auto& copy : instantiatedAudioSources)
        if (engine::AudioSource* s = copy.get()) s->SetPitch(soundSpeed);
}

engine::AudioSource* SoundManager::instantiateSound(const std::string& clipName) {
    const engine::AudioSource* found = nullptr;
    for (const auto& t : audioSources)
        if (Matches(t.get(), clipName)) {
            found = t.get();
            break;
        }
    if (!found) {
        engine::Log::Warning("no audio required");
        return nullptr;
    }
    engine::Object* copy = engine::Instantiate(found->object(), &transform());
    engine::AudioSource* source = copy ? copy->GetComponent<engine::AudioSource>() : nullptr;
    if (!source) return nullptr;
    instantiatedAudioSources.emplace_back(source);
    addPlayingSoundTemporarily(source);
    return source;
}

void SoundManager::addPlayingSoundTemporarily(engine::AudioSource* source) {
    playingSoundAudioSourcesList.emplace_back(source);
    // The window is the clip's length as it is now.
    const float seconds = source->clip ? source->clip->length : 0.0f;
    StartRoutine(removePlayingSoundFromList(engine::Handle<engine::AudioSource>(source), seconds));
}

engine::Routine SoundManager::removePlayingSoundFromList(engine::Handle<engine::AudioSource> source, float seconds) {
    co_await engine::WaitSeconds(seconds);
    auto& list = playingSoundAudioSourcesList;
    auto it = std::find(list.begin(), list.end(), source);
    if (it != list.end()) list.erase(it);
}
