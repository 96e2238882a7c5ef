#pragma once
// The emoji that answers every cut result: a picture drawn at random from the result's set
// pops up (to 1.1 over GameConfig.emojiScalingSpeed s), settles (to 1 over
// emojiScalingDownSpeed s), holds (emojiDelayBeforeDisappearing s) and shrinks away (to 0 over
// emojiDisappearingSpeed s); with the shipped values one show lasts 1.55 s. A new result
// restarts the show at once from scale 0. The widget switches itself off at the level's end.
//
// Sets: "Perfect" → perfect; "Good" and "ReverseGood" → good; "Bad" → bad; "Miss" → miss.
// An empty set changes no picture (reported once on creation); any other non-empty result
// replays the show with the picture already shown; an empty result changes nothing.
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/tween/sequence.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

class StageProgressManager;

class UEmoji final : public engine::Component {
public:
    // Editor fields.
    std::vector<const engine::Sprite*> good;
    std::vector<const engine::Sprite*> perfect;
    std::vector<const engine::Sprite*> bad;
    std::vector<const engine::Sprite*> miss;
    engine::Handle<engine::Image> image;

    void ShowEmoji(std::string cutType);
    void PlayEmoji();
    const engine::Sprite* GetRandomSprite(const std::vector<const engine::Sprite*>& sprites) const;
    void OnLevelEnd(bool isVictory);

    const engine::Sequence& emojiSequence() const { return emojiSequence_; }

    static void Reflect(engine::TypeBuilder<UEmoji>& t) {
        t.Field("good", &UEmoji::good)
            .Field("perfect", &UEmoji::perfect)
            .Field("bad", &UEmoji::bad)
            .Field("miss", &UEmoji::miss)
            .Field("image", &UEmoji::image);
    }

protected:
    void OnCreate() override;

private:
    void InitEmojiSequenceAnim();

    engine::Handle<StageProgressManager> stageProgressManager;
    engine::Sequence emojiSequence_;
    float emojiScalingSpeed = 0;
    float emojiScalingDownSpeed = 0;
    float emojiDelayBeforeDisappearing = 0;
    float emojiDisappearingSpeed = 0;
};
