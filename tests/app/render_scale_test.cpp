// The render scale's step through the executable: headless runs, whose frame times are fixed,
// leave the step stored under "renderScaleLevel" as it is.
#include <gtest/gtest.h>

#include <string>

#include "run_cutboard.h"

using namespace testing_app;

namespace {

// A headless run of the shipped game at a fixed frame time: the measured frame rate.
void PlayHeadless(const TempDir& save, const char* dt, const char* seconds) {
    const RunOutput r = RunCutboard({"--headless", "--save-dir", save.str(), "--dt", dt, "--seconds", seconds});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::string Stored(const TempDir& save) {
    const RunOutput r = RunCutboard({"prefs", "--save-dir", save.str(), "get", "renderScaleLevel"});
    return r.exitCode == 0 ? r.out : "(nothing stored: " + r.err + ")";
}

}  // namespace

TEST(RenderScaleRuns, HeadlessRunsNeitherStepNorStoreTheRenderScale) {
    // A headless run steps a fixed frame time, which says nothing of the machine: neither a
    // slow (30 per second) nor a fast (60 per second) run may move the player's stored step.
    TempDir save;
    PlayHeadless(save, "0.0333333", "3.5");
    EXPECT_EQ(Stored(save).rfind("(nothing stored", 0), 0u) << Stored(save);
    ASSERT_EQ(RunCutboard({"prefs", "--save-dir", save.str(), "set", "renderScaleLevel", "3"}).exitCode, 0);
    PlayHeadless(save, "0.0333333", "3.5");
    EXPECT_EQ(Stored(save), "3\n");
    PlayHeadless(save, "0.0166667", "3.5");
    EXPECT_EQ(Stored(save), "3\n");
}
