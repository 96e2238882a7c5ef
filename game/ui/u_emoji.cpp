#include "game/ui/u_emoji.h"

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/tween/transform_tweens.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

void UEmoji::OnCreate() {
    const std::string where = "UEmoji " + object().Path();
    StageManager* stage = _GameManager::stageManager();
    StageProgressManager* progress = _GameManager::stageProgressManager();
    const GameConfig* config = _GameManager::GameConfig();
    if (!stage || !progress || !config) {
        engine::Log::Error(where + ": no stage is published (the gameplay bootstrap has not run); no emoji shows");
        return;
    }
    stage->OnLevelEndEvent.Add(this, &UEmoji::OnLevelEnd);
    stageProgressManager = progress;
    progress->OnCutEvent.Add(this, &UEmoji::ShowEmoji);
    emojiScalingSpeed = config->emojiScalingSpeed;
    emojiScalingDownSpeed = config->emojiScalingDownSpeed;
    emojiDelayBeforeDisappearing = config->emojiDelayBeforeDisappearing;
    emojiDisappearingSpeed = config->emojiDisappearingSpeed;
    for (const auto& [name, set] : {std::pair{"good", &good}, {"perfect", &perfect}, {"bad", &bad}, {"miss", &miss}})
        if (set->empty()) engine::Log::Warning(where + ": the " + name + " set has no picture; its results keep the last one");
    InitEmojiSequenceAnim();
}

void UEmoji::InitEmojiSequenceAnim() {
    engine::Image* img = image.get();
    if (!img) {
        engine::Log::Error("UEmoji " + object().Path() + ": no image is set; no emoji shows");
        return;
    }
    engine::Transform& t = img->transform();
    t.localScale = engine::Vec3(0.0f);
    emojiSequence_ = engine::tween::NewSequence();
    emojiSequence_.Append(engine::tween::Scale(t, engine::Vec3(1.1f), emojiScalingSpeed))
        .Append(engine::tween::Scale(t, engine::Vec3(1.0f), emojiScalingDownSpeed))
        .AppendInterval(emojiDelayBeforeDisappearing)
        .Append(engine::tween::Scale(t, engine::Vec3(0.0f), emojiDisappearingSpeed))
        .SetAutoKill(false);
    emojiSequence_.Pause();
}

void UEmoji::ShowEmoji(std::string cutType) {
    const std::vector<const engine::Sprite*>* set = nullptr;
    if (cutType == "Perfect")
        set = &perfect;
    else if (cutType == "Good" || cutType == "ReverseGood")
        set = &good;
    else if (cutType == "Bad")
        set = &bad;
    else if (cutType == "Miss")
        set = &miss;
    engine::Image* img = image.get();
    if (set && !set->empty() && img) img->SetSprite(GetRandomSprite(*set));
    if (!cutType.empty()) PlayEmoji();
}

void UEmoji::PlayEmoji() { emojiSequence_.Restart(); }

const engine::Sprite* UEmoji::GetRandomSprite(const std::vector<const engine::Sprite*>& sprites) const {
    if (sprites.empty()) return nullptr;
    return sprites[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(sprites.size())))];
}

void UEmoji::OnLevelEnd(bool /*isVictory*/) { object().SetActive(false); }
