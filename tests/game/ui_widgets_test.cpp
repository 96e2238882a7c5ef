// The emoji and the end-of-level widgets, driven by the stage's events: which picture a result
// shows and for how long, what a win and a loss show and hide, and the panels' buttons that
// reload the level (once, however often they are clicked).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"
#include "game/ui/u_emoji.h"
#include "game/ui/u_lose.h"
#include "game/ui/u_win.h"
#include "ui_test_support.h"

using uitest::kFrame;
using uitest::UiTest;

namespace {

GameConfig& Config() {
    GameConfig& c = gametest::NewConfig();
    // Three levels, so that a win on the first has a next one to go to.
    c.levelContainerAsset = &gametest::NewContainer(3);
    return c;
}

// Compares addresses, which is enough because each picture is a separate object kept for the whole
// run.
bool In(const std::vector<const engine::Sprite*>& set, const engine::Sprite* s) {
    return std::find(set.begin(), set.end(), s) != set.end();
}

}  // namespace

TEST_F(UiTest, EveryResultShowsAPictureOfItsSetFor1_55Seconds) {
    LoadWithWidgets(Config());
    const uitest::EmojiSprites& s = uitest::Sprites();
    struct Case {
        const char* result;
        const std::vector<const engine::Sprite*>* set;
    };
    // "Good" and "ReverseGood" share one set, so five results map onto four sets.
    const std::vector<Case> cases = {
        {"Perfect", &s.perfect}, {"Good", &s.good}, {"ReverseGood", &s.good}, {"Bad", &s.bad}, {"Miss", &s.miss}};
    engine::Object& picture = Find("/Canvas/Emoji/Picture");
    engine::Image& image = *picture.GetComponent<engine::Image>();
    EXPECT_EQ(picture.transform().localScale, engine::Vec3(0.0f)) << "invisible until a result";
    for (const Case& c : cases) {
        Cut(c.result);
        // The picture is chosen while the event is raised, before any frame runs; only the scale
        // animation needs time.
        EXPECT_TRUE(In(*c.set, image.sprite)) << c.result;
        float peak = 0;
        double shownFor = 0;
        // 100 frames are 2.5 s, well past the end of a show, so each case starts with the picture
        // gone.
        for (int f = 0; f < 100; ++f) {
            engine.Frame(kFrame);
            const float sc = picture.transform().localScale.x;
            peak = std::max(peak, sc);
            // Adds up the frames in which the picture has any size: 1.55 s is 62 frames. Sampling
            // only at frame ends can miss the edges, hence the tolerance of two frames.
            if (sc > 0) shownFor += kFrame;
        }
        // The pop overshoots its resting scale of 1 before settling.
        EXPECT_NEAR(peak, 1.1f, 1e-3f) << c.result;
        EXPECT_NEAR(shownFor, 1.55, 2 * kFrame) << c.result;
        EXPECT_EQ(picture.transform().localScale, engine::Vec3(0.0f)) << c.result << " has gone";
    }
}

TEST_F(UiTest, ASecondResultRestartsTheShowAndAnEmptyOneChangesNothing) {
    LoadWithWidgets(Config());
    engine::Object& picture = Find("/Canvas/Emoji/Picture");
    engine::Image& image = *picture.GetComponent<engine::Image>();
    Cut("Perfect");
    // 24 frames: past the overshoot but well inside the 1.55 s, so the second result arrives while
    // the first show is still running.
    Run(0.6f);  // popped up and settled
    ASSERT_NEAR(picture.transform().localScale.x, 1.0f, 1e-4f);
    Cut("Miss");
    EXPECT_TRUE(In(uitest::Sprites().miss, image.sprite));
    // One frame is enough to tell a restart from a continuation, which would still be near scale
    // 1.
    engine.Frame(kFrame);
    EXPECT_LT(picture.transform().localScale.x, 0.2f) << "the second show starts again from scale 0";
    // Timed from the second result: had the first show's ending survived, it would not be what
    // hides the picture here.
    Run(1.55f);
    EXPECT_EQ(picture.transform().localScale.x, 0.0f);

    const engine::Sprite* shown = image.sprite;
    // Sent while the picture is hidden, so any replay would show up as a scale above 0.
    Cut("");
    Run(0.3f);
    EXPECT_EQ(picture.transform().localScale.x, 0.0f) << "an empty result plays nothing";
    Cut("Sideways");
    EXPECT_EQ(image.sprite, shown) << "an unknown result keeps the picture";
    Run(0.3f);
    EXPECT_GT(picture.transform().localScale.x, 0.5f) << "but replays the show";
}

TEST_F(UiTest, PicturesAreDrawnUniformlyFromTheSet) {
    LoadWithWidgets(Config());
    const auto& good = uitest::Sprites().good;
    std::map<const engine::Sprite*, int> seen;
    // 600 draws from 3 pictures average 200 each with a standard deviation of about 11.5, so the
    // limits of 140 and 260 lie some five deviations out and a fair draw practically never fails.
    for (int i = 0; i < 600; ++i) seen[emoji().GetRandomSprite(good)]++;
    ASSERT_EQ(seen.size(), good.size());
    for (auto& [sprite, count] : seen) {
        EXPECT_TRUE(In(good, sprite));
        EXPECT_GT(count, 140);
        EXPECT_LT(count, 260);
    }
}

TEST_F(UiTest, AWinShowsThePanelAndTheScoreAndHidesThePlayWidgets) {
    LoadWithWidgets(Config());
    EXPECT_EQ(TextAt("/Canvas/LevelNumber").text, "1");
    Cut("Perfect");
    // Lets the award arrive before the win; a cut's points come after a delay and would otherwise
    // miss the result line.
    Run(1.5f);
    stage().WinGame();
    // The two runs stop at 0.9 s and 1.1 s after the win, on either side of the delay. Until it
    // ends, the play widgets stay as they were.
    Run(0.9f);
    EXPECT_FALSE(Find("/Canvas/Win/Panel").activeSelf()) << "not before the configured delay";
    EXPECT_TRUE(Find("/Canvas/Tutorial").activeSelf());
    Run(0.2f);
    EXPECT_TRUE(Find("/Canvas/Win/Panel").activeSelf());
    EXPECT_FALSE(Find("/Canvas/Lose/Panel").activeSelf());
    EXPECT_TRUE(Find("/Canvas/Result/Panel").activeSelf());
    EXPECT_EQ(TextAt("/Canvas/Result/Panel/Line").text, "SCORE: 100");
    for (const char* gone : {"/Canvas/HUD", "/Canvas/Emoji", "/Canvas/InPlay", "/Canvas/Tutorial"})
        EXPECT_FALSE(Find(gone).activeSelf()) << gone;
}

// The result line belongs to both endings; with no cut made it reads 0. The 1.1 s again outlasts
// the delay before the panels.
TEST_F(UiTest, ALossShowsTheLosePanelOnly) {
    LoadWithWidgets(Config());
    stage().FailGame();
    Run(1.1f);
    EXPECT_TRUE(Find("/Canvas/Lose/Panel").activeSelf());
    EXPECT_FALSE(Find("/Canvas/Win/Panel").activeSelf());
    EXPECT_TRUE(Find("/Canvas/Result/Panel").activeSelf());
    EXPECT_EQ(TextAt("/Canvas/Result/Panel/Line").text, "SCORE: 0");
    EXPECT_FALSE(Find("/Canvas/InPlay").activeSelf());
}

TEST_F(UiTest, ATapHidesTheTutorialHintForTheRestOfTheLevel) {
    LoadWithWidgets(Config());
    Run(0.5f);
    EXPECT_TRUE(Find("/Canvas/Tutorial").activeSelf());
    // No frame runs before the checks: the hint has to go during the event itself, while the
    // in-play widget stays.
    progress().OnTapEvent.Raise();
    EXPECT_FALSE(Find("/Canvas/Tutorial").activeSelf());
    EXPECT_TRUE(Find("/Canvas/InPlay").activeSelf());
}

TEST_F(UiTest, ThePanelButtonsReloadTheLevelOnceHoweverOftenTheyAreClicked) {
    struct Case {
        const char* name;
        bool win;
        int clicks;
        float gap;       // seconds between clicks; 0: all in one frame
        // Counted from 1 like the label, so it is one more than currentLevel: a win leads from 1
        // to 2, a loss stays at 1.
        int levelAfter;  // shown by the next scene
    };
    for (const Case c : {Case{"win, one click", true, 1, 0.04f, 2}, Case{"win, three clicks", true, 3, 0.04f, 2},
                         Case{"win, three clicks in one frame", true, 3, 0.0f, 2},
                         Case{"lose, one click", false, 1, 0.04f, 1}, Case{"lose, two clicks", false, 2, 0.04f, 1},
                         Case{"lose, two clicks in one frame", false, 2, 0.0f, 1}}) {
        // The level index and the stored preferences outlive a scene. Without this reset, the case
        // after a win would start on level 2.
        _GameManager::currentLevel = 0;
        engine::Prefs::DeleteAll();
        LoadWithWidgets(Config());
        ASSERT_EQ(TextAt("/Canvas/LevelNumber").text, "1") << c.name;
        if (c.win)
            stage().WinGame();
        else
            stage().FailGame();
        Run(1.1f);
        // Each pass loads a scene of its own, so reloads are counted from here and not from zero.
        const int loadsBefore = scenes.loads;
        for (int i = 0; i < c.clicks; ++i) {
            if (c.win)
                Find("/Canvas/Win").GetComponent<UWin>()->OnWinButtonClick();
            else
                Find("/Canvas/Lose").GetComponent<ULose>()->OnLoseButtonClick();
            // With a gap of 0 no frame runs between the clicks, so they all fall into the same
            // one.
            if (c.gap > 0) engine.Frame(c.gap);
        }
        // Brings each case to about 0.12 s after the first click: one click with a 0.04 s gap
        // needs another 0.08 s, three need next to nothing, and clicks in one frame need the full
        // 0.12 s.
        float elapsed = c.gap * static_cast<float>(c.clicks);
        for (; elapsed < 0.12f; elapsed += 0.01f) engine.Frame(0.01f);
        EXPECT_EQ(scenes.loads, loadsBefore) << c.name << ": not before 0.14 s";
        engine.Frame(0.05f);  // past 0.14 s after the first click
        EXPECT_EQ(scenes.loads, loadsBefore + 1) << c.name << ": one reload";
        EXPECT_EQ(_GameManager::currentLevel, c.levelAfter - 1) << c.name;
        EXPECT_EQ(TextAt("/Canvas/LevelNumber").text, std::to_string(c.levelAfter)) << c.name;
        // The default of -1 tells a missing key from a stored 0, which is the right value after a
        // loss.
        EXPECT_EQ(engine::Prefs::GetInt("CurrentLevel", -1), c.levelAfter - 1) << c.name << ": stored by the bootstrap";
        EXPECT_FALSE(Find("/Canvas/Win/Panel").activeSelf()) << c.name << ": a fresh scene";
        // Three clicks 0.04 s apart put the last at 0.08 s; if it started a delay of its own, that
        // would end at 0.22 s, within this second, and could move the level on again.
        Run(1.0f);
        EXPECT_EQ(_GameManager::currentLevel, c.levelAfter - 1) << c.name << ": no late raise";
    }
}
