#pragma once
// The sounds of a level: one named effect per cut result and one when a board line recolours
// the knife (through the SoundManager), a jingle at the win and another at the loss (through
// the AudioPlayer that the bootstrap publishes). Names and clips are set in the scene data;
// an empty one stays silent. The music ducks under each of them.
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class UScore;

class StageSounds final : public engine::Component {
public:
    // Editor fields: sound names of the SoundManager's templates.
    std::string goodSound;
    std::string perfectSound;
    std::string reverseGoodSound;
    std::string badSound;
    std::string missSound;
    std::string colorChangeSound;
    // Played once through the audio player.
    engine::AssetRef<engine::AudioClip> winClip;
    engine::AssetRef<engine::AudioClip> loseClip;
    // The scoring cuts ("Good", "ReverseGood", "Perfect") rise by this much pitch for each
    // multiplier level above x1 (read from the score HUD), so a streak climbs and a reset drops
    // back. Every cut-result sound varies a little around that, so repeats are not identical.
    engine::Handle<UScore> score;
    float pitchStepPerMultiplier = 0.06f;
    float pitchJitter = 0.025f;   // ± share of the pitch
    float volumeJitterDb = 1.0f;  // ± dB

    // The sound name for a cut result ("Good", "Perfect", "ReverseGood", "Bad", "Miss"); empty
    // for anything else.
    const std::string& SoundFor(const std::string& cutResult) const;

    static void Reflect(engine::TypeBuilder<StageSounds>& t) {
        t.Field("goodSound", &StageSounds::goodSound)
            .Field("perfectSound", &StageSounds::perfectSound)
            .Field("reverseGoodSound", &StageSounds::reverseGoodSound)
            .Field("badSound", &StageSounds::badSound)
            .Field("missSound", &StageSounds::missSound)
            .Field("colorChangeSound", &StageSounds::colorChangeSound)
            .Field("winClip", &StageSounds::winClip)
            .Field("loseClip", &StageSounds::loseClip)
            .Field("score", &StageSounds::score)
            .Field("pitchStepPerMultiplier", &StageSounds::pitchStepPerMultiplier)
            .Field("pitchJitter", &StageSounds::pitchJitter)
            .Field("volumeJitterDb", &StageSounds::volumeJitterDb);
    }

protected:
    void OnStart() override;

private:
    void OnCut(std::string result);
    void OnLevelEnd(bool win);
    void OnColorChanged();
    void Play(const std::string& name, float pitchScale = 1.0f, float volumeScale = 1.0f);
    // A value in [-1, 1] from the sounds' own generator: the game's random stream, which lays
    // out the levels, is left alone.
    float Jitter();

    uint64_t jitterState_ = 0x9E3779B97F4A7C15ull;
};
