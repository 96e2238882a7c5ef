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

void SoundManager::PlaySound(const std::string& clipName, bool loop, float pitchScale, float volumeScale) {
    const bool scaled = pitchScale != 1.0f || volumeScale != 1.0f;
    auto scale = [&](engine::AudioSource* source, float pitch) {
        if (!scaled) return;
        if (const engine::AudioSource* t = templateFor(clipName)) source->SetVolume(t->volume * volumeScale);
        source->SetPitch(pitch * pitchScale);
    };
    for (const auto& playing : playingSoundAudioSourcesList)
        if (Matches(playing.get(), clipName)) {
            // Overlap: the new copy sounds with its template's own loop and pitch.
            if (engine::AudioSource* copy = instantiateSound(clipName)) scale(copy, copy->pitch);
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
        if (const engine::AudioSource* t = templateFor(clipName)) source->volume = t->volume * volumeScale;
        source->Play();
        addPlayingSoundTemporarily(source);
    }
    source->SetLoop(loop);
    source->SetPitch(soundSpeed);
    scale(source, soundSpeed);
}

void SoundManager::SetSoundSpeed(float value) {
    soundSpeed = value;
    PlaySoundWithNewSpeed();
}

void SoundManager::PlaySoundWithNewSpeed() {
    for (const auto& copy : instantiatedAudioSources)
        if (engine::AudioSource* s = copy.get()) s->SetPitch(soundSpeed);
}

const engine::AudioSource* SoundManager::templateFor(const std::string& clipName) const {
    for (const auto& t : audioSources)
        if (Matches(t.get(), clipName)) return t.get();
    return nullptr;
}

engine::AudioSource* SoundManager::instantiateSound(const std::string& clipName) {
    const engine::AudioSource* found = templateFor(clipName);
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
