#pragma once
// The gameplay scene built by code with the interface widgets of a level: the score HUD, the
// emoji, the win and lose panels, the result line, the in-play widget, the tutorial hint and the
// level number, wired as the shipped scene wires them. Tests raise the stage's real events
// (cut results, taps, the level's end) and read what the widgets show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

class StageManager;
class StageProgressManager;
class UScore;
class UEmoji;

namespace uitest {

inline constexpr float kFrame = 1.0f / 40.0f;

// Three pictures per emoji set, made once and kept.
struct EmojiSprites {
    std::vector<const engine::Sprite*> good, perfect, bad, miss;
};
const EmojiSprites& Sprites();

class UiTest : public gametest::GameTest {
protected:
    // Loads the gameplay scene with every widget under "/Canvas".
    void LoadWithWidgets(GameConfig& config);
    void Run(float seconds);

    StageManager& stage() const;
    StageProgressManager& progress() const;
    UScore& hud() const;
    UEmoji& emoji() const;
    engine::Object& Find(const std::string& path) const;
    engine::Text& TextAt(const std::string& path) const;
    void Cut(const std::string& result);

    engine::TweenSystem tweens;
};

}  // namespace uitest
