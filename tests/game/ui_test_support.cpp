/*
 * Assembles a gameplay scene with its widgets in code, loads it, and gives tests short ways to
 * drive and read it. LoadWithWidgets comes first, since the accessors look up objects and managers
 * of the loaded scene. A test then raises cut results with Cut, lets time pass in fixed frames
 * with Run, and reads the widgets through Find and TextAt.
 */
#include "ui_test_support.h"

#include <cmath>
#include <memory>

#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"
#include "game/ui/u_emoji.h"
#include "game/ui/u_level_number.h"
#include "game/ui/u_lose.h"
#include "game/ui/u_result_score.h"
#include "game/ui/u_retry.h"
#include "game/ui/u_score.h"
#include "game/ui/u_tutorial.h"
#include "game/ui/u_win.h"

namespace uitest {

using gametest::AddChild;

// Built on the first call and shared by later tests. The sprites are blank, so only their
// addresses tell one set from another; Keep holds the objects behind these raw pointers.
const EmojiSprites& Sprites() {
    static const EmojiSprites sprites = [] {
        EmojiSprites s;
        // Iterates over pointers to the four vectors, so that push_back fills the members of s and
        // not copies.
        for (auto* set : {&s.good, &s.perfect, &s.bad, &s.miss})
            for (int i = 0; i < 3; ++i) set->push_back(&gametest::Keep(std::make_unique<engine::Sprite>()));
        return s;
    }();
    return sprites;
}

namespace {
// The RectTransform goes on first, before the caller adds a widget component.
engine::Object* UiChild(engine::Object& parent, const std::string& name) {
    engine::Object* o = AddChild(parent, name);
    o->AddComponent<engine::RectTransform>();
    return o;
}
}  // namespace

void UiTest::LoadWithWidgets(GameConfig& config) {
    engine::Object& root = scenes.Add("scenes/gameplay.json");
    gametest::BuildGameplayScene(root, &config);
    engine::Object* canvas = UiChild(root, "Canvas");

    engine::Object* hudObj = UiChild(*canvas, "HUD");
    auto* score = hudObj->AddComponent<UScore>();
    auto* bar = UiChild(*hudObj, "Bar")->AddComponent<engine::Image>();
    auto* scoreText = UiChild(*hudObj, "Score")->AddComponent<engine::Text>();
    auto* mult = UiChild(*hudObj, "Mult")->AddComponent<engine::Text>();
    // The HUD leaves this text alone until the multiplier changes, so the label needs a starting
    // value here.
    mult->SetText("x1");
    score->progressBarImg = bar;
    score->scoreTxt = scoreText;
    score->multTxt = mult;

    engine::Object* emojiObj = UiChild(*canvas, "Emoji");
    auto* emoji = emojiObj->AddComponent<UEmoji>();
    emoji->image = UiChild(*emojiObj, "Picture")->AddComponent<engine::Image>();
    const EmojiSprites& s = Sprites();
    emoji->good = s.good;
    emoji->perfect = s.perfect;
    emoji->bad = s.bad;
    emoji->miss = s.miss;

    engine::Object* win = UiChild(*canvas, "Win");
    win->AddComponent<UWin>();
    // Only the panel is switched off. The parent with the widget stays active, so that it can
    // react to the level's end and show the panel.
    UiChild(*win, "Panel")->SetActive(false);
    engine::Object* lose = UiChild(*canvas, "Lose");
    lose->AddComponent<ULose>();
    UiChild(*lose, "Panel")->SetActive(false);
    engine::Object* result = UiChild(*canvas, "Result");
    auto* resultScore = result->AddComponent<UResultScore>();
    engine::Object* resultPanel = UiChild(*result, "Panel");
    resultScore->scoreNumberText = UiChild(*resultPanel, "Line")->AddComponent<engine::Text>();
    resultPanel->SetActive(false);
    UiChild(*canvas, "InPlay")->AddComponent<URetry>();
    UiChild(*canvas, "Tutorial")->AddComponent<UTutorial>();
    engine::Object* number = UiChild(*canvas, "LevelNumber");
    number->AddComponent<engine::Text>();
    number->AddComponent<ULevelNumber>();

    std::string error;
    // Loading comes last, once the widgets' references are set and the panels are off.
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
}

void UiTest::Run(float seconds) {
    // Rounds because the division can land just under a whole number: 0.15 s must give 6 frames of
    // 0.025 s, not 5. Spans under half a frame run none.
    const int n = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < n; ++i) engine.Frame(kFrame);
}

// Looked up on each call; after a reload, call these again instead of keeping an earlier
// reference.
StageManager& UiTest::stage() const { return *_GameManager::stageManager(); }
StageProgressManager& UiTest::progress() const { return *_GameManager::stageProgressManager(); }
UScore& UiTest::hud() const { return *Find("/Canvas/HUD").GetComponent<UScore>(); }
UEmoji& UiTest::emoji() const { return *Find("/Canvas/Emoji").GetComponent<UEmoji>(); }

// Also finds inactive objects, so hidden panels can be checked. A wrong path throws, which fails
// the test with the path in its message.
engine::Object& UiTest::Find(const std::string& path) const {
    engine::Object* o = engine::Engine::Current().Find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

engine::Text& UiTest::TextAt(const std::string& path) const { return *Find(path).GetComponent<engine::Text>(); }

void UiTest::Cut(const std::string& result) { progress().OnCutEvent.Raise(result); }

}  // namespace uitest
