/*
 * Finds the audio source once, on creation, and passes clips to it; without one, the error is
 * logged there and later plays do nothing.
 */
#include "game/audio/audio_player.h"

#include "engine/core/log.h"
#include "engine/core/object.h"

void AudioPlayer::OnCreate() {
    audioSource_ = object().GetComponent<engine::AudioSource>();
    if (!audioSource_) engine::Log::Error("AudioPlayer: " + object().Path() + " has no AudioSource; nothing will play");
}

void AudioPlayer::Play(engine::AssetRef<engine::AudioClip> clip) { Play(clip, 1.0f); }

void AudioPlayer::Play(engine::AssetRef<engine::AudioClip> clip, float volume) {
    if (engine::AudioSource* source = audioSource_.get()) source->PlayOneShot(clip, volume);
}
