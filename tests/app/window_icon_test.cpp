// The window's icon: the shipped icon set's picture, set on the window where a window system
// shows it. Checked under xvfb-run with xprop and xdotool, where those are installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "run_cutboard.h"

namespace {

TEST(WindowIcon, TheWindowCarriesItUnderAWindowSystem) {
    if (std::system("command -v xvfb-run >/dev/null && command -v xprop >/dev/null && command -v xdotool >/dev/null") != 0)
        GTEST_SKIP() << "needs xvfb-run, xprop and xdotool";
    testing_app::TempDir dir;
    testing_app::NoLeakCheckInChildren noLeakCheck;
    const std::string out = (dir.path() / "xprop.txt").string();
    const std::string command =
        "xvfb-run -a -s '-screen 0 400x400x24' sh -c '\"" + std::string(CUTBOARD_BINARY) + "\" --save-dir \"" +
        dir.str() + "/save\" --offline --mute --width 200 --height 300 >/dev/null 2>&1 & pid=$!; "
        "for i in $(seq 1 100); do id=$(xdotool search --pid $pid 2>/dev/null | head -1); "
        "[ -n \"$id\" ] && break; sleep 0.1; done; sleep 0.5; "
        "xprop -id \"$id\" _NET_WM_ICON WM_NAME > \"" + out + "\" 2>&1; kill $pid; wait $pid' >/dev/null 2>&1";
    std::system(command.c_str());
    const std::string said = testing_app::ReadFile(out);
    if (said.empty()) GTEST_SKIP() << "no window under xvfb-run here";
    EXPECT_NE(said.find("_NET_WM_ICON(CARDINAL) = \tIcon (128 x 128):"), std::string::npos) << said;
    EXPECT_NE(said.find("WM_NAME(STRING) = \"Cutboard\""), std::string::npos) << said;
}

}  // namespace
