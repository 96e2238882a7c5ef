// The render scale's step through the executable: a run that measures a slow or a fast frame
// rate stores the step it reached under "renderScaleLevel", and the next run on the same save
// directory starts from it.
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

TEST(RenderScaleRuns, EachRunResumesAtTheStepTheLastOneStored) {
    TempDir save;
    // 30 frames per second: one step down per run (a second's pause, a one-second window,
    // then a two-second pause that outlasts the run).
    PlayHeadless(save, "0.0333333", "3.5");
    EXPECT_EQ(Stored(save), "3\n") << "a fresh start is at the top step and goes one down";
    PlayHeadless(save, "0.0333333", "3.5");
    EXPECT_EQ(Stored(save), "2\n") << "the second run started from the stored 3";
    // 60 frames per second: one step back up from where the last run left it.
    PlayHeadless(save, "0.0166667", "3.5");
    EXPECT_EQ(Stored(save), "3\n");
}
