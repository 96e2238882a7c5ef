// Allowed misses: every uncut object reports "Bad"; only the step from one miss left to none
// requests the failure, and it does so before "Bad" goes out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core_test_support.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"
#include "game/stage/stage_progress_manager.h"

using gametest::GameTest;

namespace {

// Reports uncut objects one after another and watches both the cut event and the level's outcome.
// After loading, one frame lets the progress manager take its allowance; then one listener stores
// each result together with the tap flag, and another counts level ends. Taps going off is the
// immediate sign of a failure request, while the end event follows only after the delay, so the
// test checks the flag inside the loop and the end count after it.
struct MissCase {
    int allowedMisses;
    int uncutObjects;
    int failingObject;  // 1-based; 0: none fails the level
};

void PrintTo(const MissCase& c, std::ostream* os) {
    *os << c.allowedMisses << " allowed misses, " << c.uncutObjects << " uncut objects";
}

class AllowedMisses : public GameTest, public ::testing::WithParamInterface<MissCase> {};

}  // namespace

// With 5 allowed misses, objects 1 to 4 leave taps on, the fifth turns them off, and the sixth
// still reports "Bad" without causing a second end. With 0 allowed misses the count never steps
// from one to none, so ten uncut objects do not fail the level.
TEST_P(AllowedMisses, OnlyTheLastAllowedMissFailsTheLevel) {
    const MissCase c = GetParam();
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    config.maxObjectsToNotCut = c.allowedMisses;
    config.delayBeforeResultLose = 0.5f;
    LoadGameplay(&config);
    Frames(1);  // the allowed misses are taken on start
    StageManager& stage = *_GameManager::stageManager();
    StageProgressManager& progress = *_GameManager::stageProgressManager();

    std::vector<std::string> results;
    std::vector<bool> tapsWhenReported;
    progress.OnCutEvent.Add([&](std::string result) {
        results.push_back(result);
        // Sampled inside the event: if the failure were requested after the report, the failing
        // object's entry would still say that taps are on.
        tapsWhenReported.push_back(stage.canTap);
    });
    int ends = 0;
    bool victory = true;
    stage.OnLevelEndEvent.Add([&](bool v) {
        ++ends;
        victory = v;
    });

    for (int i = 1; i <= c.uncutObjects; ++i) {
        progress.OnNotCutObject();
        const bool failed = c.failingObject != 0 && i >= c.failingObject;
        EXPECT_EQ(stage.canTap, !failed) << "after uncut object " << i;
        ASSERT_EQ(tapsWhenReported.size(), static_cast<size_t>(i)) << "uncut object " << i << " reported nothing";
        EXPECT_EQ(tapsWhenReported.back(), !failed) << "\"Bad\" of uncut object " << i;
    }
    EXPECT_EQ(results, std::vector<std::string>(c.uncutObjects, "Bad"));

    Frames(1);  // 0.25 s: the failure's delay has not passed
    EXPECT_EQ(ends, 0);
    Frames(1);
    EXPECT_EQ(ends, c.failingObject != 0 ? 1 : 0);
    if (c.failingObject != 0) {
        EXPECT_FALSE(victory);
    }
    // Eight more frames of 0.25 s make 2 s, four times the delay, enough for a second ending to
    // appear in the cases where misses go on after the failure.
    Frames(8);
    EXPECT_EQ(ends, c.failingObject != 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(StageProgressManager, AllowedMisses,
                         ::testing::Values(MissCase{5, 6, 5}, MissCase{0, 10, 0}, MissCase{1, 1, 1}, MissCase{1, 3, 1}));

TEST_F(GameTest, TheScoreStartsAtZeroAndHoldsWhatTheDisplaySets) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    LoadGameplay(&config);
    StageProgressManager& progress = *_GameManager::stageProgressManager();
    EXPECT_EQ(progress.score(), 0);
    progress.SetScore(350);
    EXPECT_EQ(progress.score(), 350);
}
