// The level's outcome: one end event after the configured delay, whatever the order and the
// number of win and failure requests; taps stop at the failure request.
#include <gtest/gtest.h>

#include <vector>

#include "core_test_support.h"
#include "game/core/_game_manager.h"
#include "game/stage/stage_manager.h"

using gametest::GameTest;

namespace {

// Replays timed win and failure requests against a loaded level and compares the end event with
// the expected outcome. Start loads the level with the case's two delays, notes the game time and
// adds a listener that stores every end event. The parameterised test then alternates between
// issuing the requests that are due, checking the tap and end flags, and advancing one frame. A
// separate test covers a listener that joins after the end.
enum class Request { Win, Fail };

struct Timed {
    double at;  // seconds of game time after the level started
    Request request;
};

// The requests must be sorted by time, because the test walks them with one index and stops at the
// first that is not yet due. `endsAt` is the time of the deciding request plus its own delay: a
// failure at 1.0 with a delay of 0.5 ends the level at 1.5, ahead of a win asked for at 0 with a
// delay of 2.
struct OutcomeCase {
    const char* name;
    float winDelay, loseDelay;
    std::vector<Timed> requests;
    bool won;
    double endsAt;
    double tapsStopAt;  // negative: taps are never stopped
};

void PrintTo(const OutcomeCase& c, std::ostream* os) { *os << c.name; }

struct Ending {
    bool victory;
    double at;
    bool canTap;
};

class StageOutcome : public GameTest, public ::testing::WithParamInterface<OutcomeCase> {
protected:
    StageManager& Start(float winDelay, float loseDelay) {
        GameConfig& config = gametest::NewConfig();
        config.levelContainerAsset = &gametest::NewContainer(1);
        config.delayBeforeResultWin = winDelay;
        config.delayBeforeResultLose = loseDelay;
        LoadGameplay(&config);
        StageManager* stage = _GameManager::stageManager();
        // A fatal assertion cannot be used in a function that returns a value, so this one only
        // records the failure.
        EXPECT_NE(stage, nullptr);
        // Read after loading, so times count from the loaded level and not from the engine's
        // creation.
        start_ = engine.time().time;
        stage->OnLevelEndEvent.Add([this, stage](bool victory) {
            endings.push_back({victory, engine.time().time - start_, stage->canTap});
        });
        return *stage;
    }
    double Now() const { return engine.time().time - start_; }

    std::vector<Ending> endings;

private:
    double start_ = 0;
};

}  // namespace

TEST_P(StageOutcome, EndsOnceAfterTheDelayOfTheFirstRequestToComeDue) {
    const OutcomeCase& c = GetParam();
    StageManager& stage = Start(c.winDelay, c.loseDelay);
    constexpr float kStep = 0.25f;  // exact in binary: due times land on frame boundaries

    size_t next = 0;
    // The latest request in the table comes at 2.0 with a delay of 1, so running to 4.0 leaves
    // room for an unwanted second ending at 3.0 to show up.
    while (Now() < 4.0) {
        for (; next < c.requests.size() && c.requests[next].at <= Now() + 1e-9; ++next)
            c.requests[next].request == Request::Win ? stage.WinGame() : stage.FailGame();
        // Checked after this moment's requests and before the frame, so a failure at 0 must have
        // stopped taps without any time passing.
        const bool tapsStopped = c.tapsStopAt >= 0 && Now() + 1e-9 >= c.tapsStopAt;
        EXPECT_EQ(stage.canTap, !tapsStopped) << "at " << Now();
        EXPECT_EQ(stage.isLevelEnded(), !endings.empty()) << "at " << Now();
        engine.Frame(kStep);
    }

    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].victory, c.won);
    EXPECT_DOUBLE_EQ(endings[0].at, c.endsAt);
    EXPECT_TRUE(stage.isLevelEnded());
    EXPECT_EQ(stage.isGameWin(), c.won);
    EXPECT_EQ(stage.isGameFailure(), !c.won);
}

// In WinThenFailHalfASecondLater the win is due at 1.0 and the failure at 1.5, so the level is won
// although taps stop at 0.5. In FailThenWin the win would be due at 1.25, after the failure has
// already ended the level at 1.0.
INSTANTIATE_TEST_SUITE_P(
    StageManager, StageOutcome,
    ::testing::Values(
        OutcomeCase{"Win", 1, 1, {{0, Request::Win}}, true, 1.0, -1},
        OutcomeCase{"Fail", 1, 1, {{0, Request::Fail}}, false, 1.0, 0},
        OutcomeCase{"WinThenFailHalfASecondLater", 1, 1, {{0, Request::Win}, {0.5, Request::Fail}}, true, 1.0, 0.5},
        OutcomeCase{"FailThenWin", 1, 1, {{0, Request::Fail}, {0.25, Request::Win}}, false, 1.0, 0},
        OutcomeCase{"TwoFailsAtOnce", 1, 1, {{0.5, Request::Fail}, {0.5, Request::Fail}}, false, 1.5, 0.5},
        // A later failure with a shorter delay comes due first.
        OutcomeCase{"QuickFailOvertakesSlowWin", 2, 0.5f, {{0, Request::Win}, {1.0, Request::Fail}}, false, 1.5, 1.0},
        OutcomeCase{"RequestsAfterTheEnd", 1, 1, {{0, Request::Win}, {2.0, Request::Fail}, {2.0, Request::Win}}, true,
                    1.0, 2.0}),
    [](const ::testing::TestParamInfo<OutcomeCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, AListenerAddedAfterTheEndReceivesNothing) {
    GameConfig& config = gametest::NewConfig();
    config.levelContainerAsset = &gametest::NewContainer(1);
    LoadGameplay(&config);
    StageManager& stage = *_GameManager::stageManager();
    stage.FailGame();
    Frames(5);
    ASSERT_TRUE(stage.isLevelEnded());

    int late = 0;
    // Added only now, so a count above zero would mean that the past ending was replayed or a
    // second one was raised.
    stage.OnLevelEndEvent.Add([&](bool) { ++late; });
    stage.FailGame();
    stage.WinGame();
    Frames(10);
    EXPECT_EQ(late, 0);
    EXPECT_TRUE(stage.isGameFailure());
    EXPECT_FALSE(stage.isGameWin());
}
