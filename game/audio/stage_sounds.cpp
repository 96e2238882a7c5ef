#include "game/audio/stage_sounds.h"

#include <cmath>

#include "game/audio/audio_player.h"
#include "game/audio/music_player.h"
#include "game/audio/sound_manager.h"
#include "game/core/_game_manager.h"
#include "game/cutting/tool.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"
#include "game/ui/u_score.h"

const std::string& StageSounds::SoundFor(const std::string& cutResult) const {
    static const std::string none;
    if (cutResult == "Good") return goodSound;
    if (cutResult == "Perfect") return perfectSound;
    if (cutResult == "ReverseGood") return reverseGoodSound;
    if (cutResult == "Bad") return badSound;
    if (cutResult == "Miss") return missSound;
    return none;
}

void StageSounds::OnStart() {
    // Handlers are bound to this component: they go with it when the level's scene ends.
    if (StageProgressManager* progress = _GameManager::stageProgressManager())
        progress->OnCutEvent.Add(this, &StageSounds::OnCut);
    if (StageManager* stage = _GameManager::stageManager()) stage->OnLevelEndEvent.Add(this, &StageSounds::OnLevelEnd);
    Tool::OnAnyColorChanged.Add(this, &StageSounds::OnColorChanged);
}

void StageSounds::OnCut(std::string result) {
    const std::string& name = SoundFor(result);
    if (name.empty()) return;
    float pitch = 1.0f + pitchJitter * Jitter();
    const bool scoring = result == "Good" || result == "ReverseGood" || result == "Perfect";
    if (scoring && score) pitch *= 1.0f + pitchStepPerMultiplier * static_cast<float>(score->scoreForIndex());
    const float volume = std::pow(10.0f, volumeJitterDb * Jitter() / 20.0f);
    Play(name, pitch, volume);
}

float StageSounds::Jitter() {
    // xorshift64: small, fast and the same on every platform.
    jitterState_ ^= jitterState_ << 13;
    jitterState_ ^= jitterState_ >> 7;
    jitterState_ ^= jitterState_ << 17;
    return static_cast<float>(jitterState_ >> 40) / static_cast<float>(1ull << 23) - 1.0f;
}

void StageSounds::OnColorChanged() { Play(colorChangeSound); }

void StageSounds::OnLevelEnd(bool win) {
    const engine::AssetRef<engine::AudioClip>& clip = win ? winClip : loseClip;
    if (!clip) return;
    if (MusicPlayer* music = MusicPlayer::Instance()) music->Duck(clip->length);
    if (AudioPlayer* player = _GameManager::audioPlayer()) player->Play(clip);
}

void StageSounds::Play(const std::string& name, float pitchScale, float volumeScale) {
    if (name.empty()) return;
    if (MusicPlayer* music = MusicPlayer::Instance()) music->Duck();
    if (SoundManager* sounds = SoundManager::Instance()) sounds->PlaySound(name, false, pitchScale, volumeScale);
}
