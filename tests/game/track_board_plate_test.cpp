// Boards: they slide towards the knife, go once they are behind it, stop at the level's end,
// and a board with a line recolours the knife and flashes its line.
#include <gtest/gtest.h>

#include <vector>

#include "cutting_test_support.h"
#include "engine/core/handle.h"
#include "engine/physics/box_collider.h"
#include "engine/render/decal_projector.h"
#include "engine/render/material.h"
#include "game/core/_game_manager.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"
#include "game/stage/stage_manager.h"

using cuttingtest::kFrame;
using cuttingtest::TrackTest;

// Follows single boards frame by frame through levels built by the shared track fixture. Settings
// are changed through config() before StartLevel, which lays the boards. The movement tests let
// boards slide and compare arrival times with distance divided by the speed of 0.6, while the
// flash test sets the speed to 0 and calls the board's trigger method directly, so that its timing
// starts on a known frame. Where a board may be destroyed during a test it is held by a handle,
// which turns false instead of dangling.
TEST_F(TrackTest, TheFirstBoardGoesInTheFrameItsZFirstReachesMinusFour) {
    StartLevel({});  // speed 0.6
    engine::Handle<BoardPlate> first = boards().front();
    ASSERT_TRUE(first);
    const double started = engine.time().time - kFrame;  // the first frame moved it once already

    float lastZ = first->transform().position().z;
    double goneAt = -1;
    for (int frame = 0; frame < 200 && goneAt < 0; ++frame) {
        engine.Frame(kFrame);
        if (first) {
            lastZ = first->transform().position().z;
            ASSERT_GT(lastZ, -4.0f) << "a board at or past -4 was left standing";
        } else {
            goneAt = engine.time().time;
        }
    }
    ASSERT_GE(goneAt, 0) << "the board was never destroyed";
    // Its last move took it from lastZ to -4 or beyond.
    EXPECT_LE(lastZ - 0.6f * kFrame, -4.0f + 1e-5f);
    // About 0.83 s: the sum of the frames' moves lands within a frame of the exact figure.
    EXPECT_NEAR(goneAt - started, 0.5 / 0.6, 1.5 * kFrame);
}

TEST_F(TrackTest, ABoardPassesTheToolAtTheConfiguredSpeed) {
    StartLevel({});
    // A plain pointer is enough here: the loop stops once the board reaches 0, long before the -4
    // at which boards are destroyed.
    BoardPlate* sixth = boards()[5];  // laid at 1.70
    EXPECT_NEAR(sixth->transform().position().z, 1.70f - 0.6f * kFrame, 1e-5f);
    double passed = -1;
    for (int frame = 0; frame < 60 * 4 && passed < 0; ++frame) {
        engine.Frame(kFrame);
        if (sixth->transform().position().z <= 0.0f) passed = engine.time().time;
    }
    EXPECT_NEAR(passed, 1.70 / 0.6, 1.5 * kFrame);
}

TEST_F(TrackTest, AfterTheLevelsEndNoBoardMoves) {
    config().delayBeforeResultLose = 0.2f;
    StartLevel({"Tomato.Red", "", "Line.Tomato.Red"});
    _GameManager::stageManager()->FailGame();
    // Longer than the 0.2 s failure delay, so the level has ended before the positions are noted.
    Run(0.25f);
    ASSERT_EQ(levelEnds, 1);

    std::vector<engine::Handle<BoardPlate>> all;
    std::vector<engine::Vec3> at;
    for (BoardPlate* b : boards()) {
        all.emplace_back(b);
        at.push_back(b->transform().position());
    }
    ASSERT_GT(at.back().z, 0.0f);  // boards still in front of the knife are among them
    // At 0.6 units per second a board that still moved would travel 1.2 units in this time, far
    // enough to fail the exact comparison below.
    Run(2.0f);
    for (size_t i = 0; i < all.size(); ++i) {
        ASSERT_TRUE(all[i]) << "board " << i;
        EXPECT_EQ(all[i]->transform().position(), at[i]) << "board " << i;
        EXPECT_FALSE(all[i]->enabled());
    }
}

TEST_F(TrackTest, ALineBoardHandsTheKnifeExactlyItsColourWhenItReachesIt) {
    StartLevel({"Line.Tomato.Green"});
    Tool* knife = tool();
    ASSERT_NE(knife, nullptr);
    EXPECT_EQ(knife->toolColor, cuttingtest::kClear);

    // The board (1 long, laid at 2.74) meets the knife's thin volume (0.02 deep) at z = 0.51.
    double recoloured = -1;
    for (int frame = 0; frame < 60 * 6 && recoloured < 0; ++frame) {
        engine.Frame(kFrame);
        if (knife->toolColor == cuttingtest::kGreen) recoloured = engine.time().time;
        // Rules out blended colours: the knife must change from clear to green in a single step.
        ASSERT_TRUE(knife->toolColor == cuttingtest::kClear || knife->toolColor == cuttingtest::kGreen);
    }
    ASSERT_GE(recoloured, 0) << "the line never reached the knife";
    // 0.51 is half the board's length plus half the volume's depth, 0.5 + 0.01. The remaining 2.23
    // units take about 3.72 s, well inside the loop's limit.
    EXPECT_NEAR(recoloured, (2.74 - 0.51) / 0.6, 0.05);
}

TEST_F(TrackTest, TheLineFlashesToTheBoardColourAndLengthensThenReturnsInTwoSteps) {
    // Keeps the board away from the knife, so the only flash is the one started by hand below.
    config().speed = 0;
    config().flashLineDuration = 0.15f;
    config().flashLineScaleMult = 1.5f;
    StartLevel({"Line.Tomato.Green"});
    // Six boards are laid ahead of the level's own list, so its first entry has index 6. Boards
    // lie 1.04 apart from -3.5, which puts this one at 2.74.
    BoardPlate& board = *boards()[6];
    engine::DecalProjector& decal = *board.lineDecal;
    const float z0 = decal.transform().localScale.z;
    ASSERT_FLOAT_EQ(z0, 0.8f);
    auto colour = [&] { return decal.renderer()->material()->color(); };
    auto expectColour = [](engine::Color got, engine::Color want, const char* when) {
        EXPECT_NEAR(got.r, want.r, 1e-4f) << when;
        EXPECT_NEAR(got.g, want.g, 1e-4f) << when;
        EXPECT_NEAR(got.b, want.b, 1e-4f) << when;
        EXPECT_NEAR(got.a, want.a, 1e-4f) << when;
    };

    board.OnTriggerEnter(ToolCollider());
    const float dt = 0.05f;  // three frames per step
    // Three frames of 0.05 s equal the flash duration of 0.15 s, so the length peaks here at 0.8 x
    // 1.5 = 1.2.
    for (int i = 0; i < 3; ++i) engine.Frame(dt);
    expectColour(colour(), cuttingtest::kBoardColor, "at the peak");
    EXPECT_NEAR(decal.transform().localScale.z, z0 * 1.5f, 1e-5f);

    engine.Frame(dt);
    engine.Frame(dt);
    // Five frames make 0.25 s of the 0.30 s that both steps take together, so the line must still
    // be longer than at rest.
    EXPECT_GT(decal.transform().localScale.z, z0 + 1e-3f) << "back before 2 x flashDuration";

    engine.Frame(dt);
    expectColour(colour(), engine::ToColor(cuttingtest::kGreen), "at the end");
    EXPECT_FLOAT_EQ(decal.transform().localScale.z, z0);
    EXPECT_FLOAT_EQ(decal.transform().localScale.x, 0.2f);  // only the length changes

    // Runs on past the finished flash to show that it does not repeat and that colour and length
    // stay at their resting values.
    for (int i = 0; i < 5; ++i) engine.Frame(dt);
    expectColour(colour(), engine::ToColor(cuttingtest::kGreen), "after the end");
    EXPECT_FLOAT_EQ(decal.transform().localScale.z, z0);
    EXPECT_EQ(tool()->toolColor, cuttingtest::kGreen);
}

TEST_F(TrackTest, OnlyTheKnifeRecoloursAtABoard) {
    // With the boards at rest the knife cannot reach the line by itself, so a change of its colour
    // could only come from the call below.
    config().speed = 0;
    StartLevel({"Line.Tomato.Green"});
    BoardPlate& board = *boards()[6];
    // Has a collider but no Tool, so the board has nothing to hand its colour to.
    engine::Object* stranger = engine.CreateObject("Stranger");
    auto* box = stranger->AddComponent<engine::BoxCollider>();
    board.OnTriggerEnter(*box);
    Run(0.5f);
    EXPECT_EQ(tool()->toolColor, cuttingtest::kClear);
    EXPECT_FLOAT_EQ(board.lineDecal->transform().localScale.z, 0.8f);
}
