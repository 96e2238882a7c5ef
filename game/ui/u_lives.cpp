#include "game/ui/u_lives.h"

#include <algorithm>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/value_tweens.h"
#include "game/core/_game_manager.h"
#include "game/cutting/tool.h"
#include "game/stage/stage_progress_manager.h"

namespace {
// A lost heart: it swells, rises and fades out over this time, off its socket.
constexpr float kHeartGoneSeconds = 0.55f;
constexpr float kHeartRise = 34.0f;
constexpr float kPunchSeconds = 0.45f;
const engine::Color kMissFlash{1.0f, 0.32f, 0.28f, 1.0f};
}  // namespace

void ULives::OnUpdate() {
    if (maxHitPoints_ < 0 && !Begin()) return;
    const Tool* tool = tool_.get();
    const StageProgressManager* progress = _GameManager::stageProgressManager();
    if (tool) {
        const int hp = std::max(0, tool->hitPoints());
        // Several at once (not in this game, but data may allow it) each pop on their own.
        while (shownHitPoints_ > hp) LoseHeart(--shownHitPoints_);
    }
    if (progress && maxMisses_ > 0) {
        const int left = std::max(0, progress->missesLeft());
        if (left < shownMisses_) {
            shownMisses_ = left;
            UseMiss();
        }
    }
}

bool ULives::Begin() {
    const StageProgressManager* progress = _GameManager::stageProgressManager();
    if (!progress) return false;
    // The spawner lays the knife out on its start, before the first frame; a level without one
    // shows no hearts rather than searching the scene every frame.
    Tool* tool = Tool::Find();
    tool_ = tool;
    maxHitPoints_ = tool ? std::max(0, tool->hitPoints()) : 0;
    shownHitPoints_ = maxHitPoints_;
    maxMisses_ = std::max(0, progress->missesLeft());
    shownMisses_ = maxMisses_;
    LayOutHearts();
    if (engine::Object* group = misses.get()) group->SetActive(maxMisses_ > 0);
    ShowMisses();
    return true;
}

void ULives::LayOutHearts() {
    engine::RectTransform* first = heart.get();
    if (!first) {
        engine::Log::Error("ULives " + object().Path() + ": no heart is set; the hit points don't show");
        return;
    }
    if (!first->object().child(0)) {
        engine::Log::Error("ULives " + object().Path() + ": the heart has no full heart as its first child");
        return;
    }
    first->object().SetActive(maxHitPoints_ > 0);
    if (maxHitPoints_ <= 0) return;
    const engine::Vec2 centre = first->anchoredPosition;
    hearts_.push_back(first);
    for (int i = 1; i < maxHitPoints_; ++i) {
        engine::Object* copy = engine::Instantiate(first->object(), first->object().transform().parent());
        copy->name = first->object().name + std::to_string(i + 1);
        hearts_.push_back(copy->GetComponent<engine::RectTransform>());
    }
    const float mid = static_cast<float>(maxHitPoints_ - 1) * 0.5f;
    for (int i = 0; i < maxHitPoints_; ++i)
        if (engine::RectTransform* r = hearts_[static_cast<size_t>(i)].get())
            r->anchoredPosition = centre + engine::Vec2((static_cast<float>(i) - mid) * heartSpacing, 0.0f);
}

void ULives::LoseHeart(int index) {
    if (index < 0 || index >= static_cast<int>(hearts_.size())) return;
    engine::RectTransform* socket = hearts_[static_cast<size_t>(index)].get();
    if (!socket) return;
    engine::tween::PunchScale(socket->transform(), engine::Vec3(0.35f, 0.35f, 0.0f), kPunchSeconds, 6, 1.0f);
    engine::Object* full = socket->object().child(0);
    if (!full) return;
    engine::Transform& t = full->transform();
    engine::tween::Scale(t, 1.8f, kHeartGoneSeconds).SetEase(engine::Ease::OutQuad);
    if (auto* rect = full->GetComponent<engine::RectTransform>()) {
        const engine::Vec2 from = rect->anchoredPosition;
        engine::tween::To([rect] { return rect->anchoredPosition; }, [rect](engine::Vec2 p) { rect->anchoredPosition = p; },
                          from + engine::Vec2(0.0f, kHeartRise), kHeartGoneSeconds)
            .SetEase(engine::Ease::OutQuad)
            .SetTarget(full);
    }
    if (auto* img = full->GetComponent<engine::Image>()) {
        engine::Color gone = img->color;
        gone.a = 0.0f;
        engine::tween::To([img] { return img->color; }, [img](engine::Color c) { img->SetColor(c); }, gone,
                          kHeartGoneSeconds)
            .SetEase(engine::Ease::InQuad)
            .SetTarget(full);
    }
}

void ULives::UseMiss() {
    ShowMisses();
    // A punch starts from the value it finds: the one before ends first, so a quick second
    // miss doesn't leave the count swollen or red.
    missPunch_.Complete();
    missFlash_.Complete();
    iconPunch_.Complete();
    if (engine::Text* txt = missesTxt.get()) {
        missPunch_ = engine::tween::PunchScale(txt->transform(), engine::Vec3(0.7f, 0.7f, 0.0f), kPunchSeconds, 6, 1.0f);
        const engine::Color settled = txt->color;
        txt->SetColor(kMissFlash);
        missFlash_ = engine::tween::To([txt] { return txt->color; }, [txt](engine::Color c) { txt->SetColor(c); },
                                       settled, 0.8f)
                         .SetEase(engine::Ease::InQuad)
                         .SetTarget(txt);
    }
    if (engine::RectTransform* icon = missesIcon.get())
        iconPunch_ = engine::tween::PunchRotation(icon->transform(), engine::Vec3(0.0f, 0.0f, 25.0f), kPunchSeconds, 8, 1.0f);
}

void ULives::ShowMisses() {
    if (engine::Text* txt = missesTxt.get()) txt->SetText(std::to_string(std::max(0, shownMisses_)));
}
