// The score HUD driven by the stage's cut events: the delay before an award, the multiplier
// levels and their label, the bar's drain and its fill amount, the top level's cap, and the
// score the result line reads at the level's end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"
#include "game/ui/u_score.h"
#include "ui_test_support.h"

using uitest::kFrame;
using uitest::UiTest;

namespace {

GameConfig& Config() {
    GameConfig& c = gametest::NewConfig();
    c.levelContainerAsset = &gametest::NewContainer(1);
    return c;
}

}  // namespace

TEST_F(UiTest, AScoringCutIsAwardedAfterTheDelayAndOnlyGoodResultsScore) {
    struct Case {
        const char* result;
        int award;
    };
    const std::vector<Case> cases = {{"Perfect", 100}, {"Good", 50}, {"ReverseGood", 50}, {"Bad", 0}, {"Miss", 0}};
    GameConfig& config = Config();
    config.progressBarDecreasingSpeed = 1000.0f;  // the bar empties at once: no multiplier
    LoadWithWidgets(config);
    EXPECT_EQ(TextAt("/Canvas/HUD/Score").text, "0");
    EXPECT_FLOAT_EQ(Find("/Canvas/HUD/Bar").GetComponent<engine::Image>()->fillAmount, UScore::startValue);
    EXPECT_EQ(TextAt("/Canvas/HUD/Mult").text, "x1") << "the label keeps its authored text";
    int expected = 0;
    for (const Case& c : cases) {
        Cut(c.result);
        Run(0.15f);
        EXPECT_EQ(hud().score(), expected) << c.result << ": not before the delay";
        Run(0.1f);
        expected += c.award;
        EXPECT_EQ(hud().score(), expected) << c.result;
        EXPECT_EQ(progress().score(), expected) << c.result << ": the HUD writes the level's score";
        Run(2.0f);  // the counter catches up
    }
    EXPECT_EQ(TextAt("/Canvas/HUD/Score").text, "200");
    EXPECT_EQ(hud().scoreForIndex(), 0);
}

TEST_F(UiTest, APerfectThenAGoodCutRaiseTheMultiplierOnceTheBarIsShownFull) {
    LoadWithWidgets(Config());
    Cut("Perfect");
    Cut("Good");
    Run(0.25f);
    ASSERT_EQ(hud().score(), 150);
    // The display fills at 100 points per second; the level rises in the first frame after it
    // has reached 100 and the bar restarts from empty with the excess as its target.
    int risenAt = -1;
    float lastFill = 0;
    for (int frame = 0; frame < 80 && risenAt < 0; ++frame) {
        engine.Frame(kFrame);
        if (hud().scoreForIndex() == 1) risenAt = frame;
        else lastFill = hud().progressBarAmount();
    }
    ASSERT_GE(risenAt, 0) << "the multiplier never rose";
    EXPECT_GE(lastFill, UScore::endValue - 1e-4f) << "the bar was shown full first";
    EXPECT_EQ(TextAt("/Canvas/HUD/Mult").text, "x2");
    EXPECT_TRUE(hud().multTextScale().IsPlaying()) << "the label punches";
    EXPECT_GT(hud().floatingScore(), 40.0f);
    EXPECT_LT(hud().floatingScore(), 50.0f) << "the excess over 100, less the drain meanwhile";
    EXPECT_LT(hud().progressBarAmount(), UScore::startValue + 0.05f) << "the bar restarts from empty";

    Cut("Good");
    Run(0.25f);
    EXPECT_EQ(hud().score(), 250) << "awards are doubled at x2";
    Cut("Perfect");
    Run(0.25f);
    EXPECT_EQ(hud().score(), 450);
}

TEST_F(UiTest, AtLevelOneTheBarDrainsBackToLevelZeroShownFull) {
    LoadWithWidgets(Config());
    Cut("Perfect");
    Cut("Good");
    Run(1.6f);
    ASSERT_EQ(hud().scoreForIndex(), 1);
    // The target (about 45) drains by 15 points per second at level 1.
    const float before = hud().floatingScore();
    Run(1.0f);
    EXPECT_NEAR(before - hud().floatingScore(), 15.0f, 0.5f);
    int droppedAt = -1;
    for (int frame = 0; frame < 200 && droppedAt < 0; ++frame) {
        engine.Frame(kFrame);
        if (hud().scoreForIndex() == 0) droppedAt = frame;
    }
    ASSERT_GE(droppedAt, 0);
    EXPECT_EQ(TextAt("/Canvas/HUD/Mult").text, "x1");
    EXPECT_NEAR(hud().currentFloatingScore(), 100.0f, 0.01f) << "the lower level is shown full";
    EXPECT_NEAR(hud().progressBarAmount(), UScore::endValue, 1e-3f);
    Run(1.0f);
    EXPECT_NEAR(hud().floatingScore(), 95.0f, 0.3f) << "and drains at 5 per second";
}

TEST_F(UiTest, AnAwardReachingTheThresholdExactlyDoesNotRaiseTheLevel) {
    LoadWithWidgets(Config());
    Cut("Good");
    Cut("Good");  // target 100 = scoreForX[0], in one frame
    Run(3.0f);
    EXPECT_EQ(hud().scoreForIndex(), 0) << "the drain runs before the threshold test";
    EXPECT_EQ(TextAt("/Canvas/HUD/Mult").text, "x1");
}

TEST_F(UiTest, TheTopLevelCapsTheBarButNotTheScore) {
    GameConfig& config = Config();
    config.scoreForX = {100, 200};
    LoadWithWidgets(config);
    int cuts = 0;
    float maxTarget = 0;
    for (int i = 0; i < 20; ++i) {
        Cut("Perfect");
        ++cuts;
        for (int f = 0; f < 20; ++f) {
            engine.Frame(kFrame);
            if (hud().scoreForIndex() == 1) maxTarget = std::max(maxTarget, hud().floatingScore());
        }
    }
    ASSERT_EQ(hud().scoreForIndex(), 1);
    EXPECT_LE(maxTarget, 200.0f);
    EXPECT_FLOAT_EQ(maxTarget, 200.0f) << "the target reaches the cap";
    EXPECT_LE(hud().progressBarAmount(), UScore::endValue + 1e-5f);
    EXPECT_GT(hud().score(), 100 + 19 * 100) << "awards go on rising the score";
    EXPECT_EQ(TextAt("/Canvas/HUD/Mult").text, "x2");
}

TEST_F(UiTest, TheCounterCountsFasterAtHigherMultipliers) {
    GameConfig& config = Config();
    config.scoreForX = {10, 20, 1000};  // levels rise quickly; level 2 drains 100 times as fast
    config.progressBarDecreasingSpeed = 0.0f;
    config.progressBarCounterSpeed = 10000.0f;
    LoadWithWidgets(config);
    for (int i = 0; i < 3; ++i) {
        Cut("Perfect");
        Run(0.5f);
    }
    ASSERT_EQ(hud().scoreForIndex(), 2);
    Run(30.0f);  // the counter catches up
    const float shown = hud().currentScore();
    ASSERT_EQ(shown, static_cast<float>(hud().score()));
    Cut("Perfect");
    Run(0.2f + kFrame);  // the award (300) arrives
    const float start = hud().currentScore();
    Run(0.5f);
    EXPECT_NEAR(hud().currentScore() - start, 3 * 100 * 0.5f, 3 * 100 * kFrame + 0.01f) << "300 points per second at x3";
}

TEST_F(UiTest, ACutWithinTheDelayOfTheLevelsEndIsNotInTheResult) {
    GameConfig& config = Config();
    config.delayBeforeResultWin = 0.1f;
    LoadWithWidgets(config);
    Cut("Perfect");
    Run(0.5f);
    int scoreAtEnd = -1;
    stage().OnLevelEndEvent.Add([&](bool) { scoreAtEnd = progress().score(); });
    stage().WinGame();
    Cut("Good");  // awarded 0.2 s later: after the end, 0.1 s from now
    Run(0.5f);
    EXPECT_EQ(scoreAtEnd, 100);
    EXPECT_EQ(TextAt("/Canvas/Result/Panel/Line").text, "SCORE: 100");
    EXPECT_FALSE(Find("/Canvas/HUD").activeSelf()) << "the HUD switches off at the end";
}
