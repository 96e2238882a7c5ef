// The window remembers its size and position in the settings store: a run stores them as it
// ends, the next one opens the same, and stored values that make no sense are ignored. The
// size of a window is read from its screenshots (the frame as shown). Skipped where no
// window with OpenGL can be opened.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/render/texture.h"
#include "run_cutboard.h"

using testing_app::NoLeakCheckInChildren;
using testing_app::RunCutboard;
using testing_app::TempDir;
namespace fs = std::filesystem;

namespace {


class WindowPrefs : public ::testing::Test {
protected:
    // The size of the window of a run with these extra arguments; {0, 0} when it has none.
    std::pair<int, int> WindowSize(std::vector<std::string> extra) {
        const std::string shot = (dir.path() / ("shot" + std::to_string(++runs) + ".png")).string();
        std::vector<std::string> args = {"--screenshot", shot, "--seconds", "0.2", "--save-dir", save()};
        args.insert(args.end(), extra.begin(), extra.end());
        const auto r = RunCutboard(args);
        if (r.exitCode != 0 && (r.err.find("cannot open a window") != std::string::npos ||
                                r.out.find("no drawing in the window") != std::string::npos))
            return {0, 0};
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::string error;
        const auto png = engine::Texture::LoadPng(shot, error);
        if (!png) {
            ADD_FAILURE() << error;
            return {0, 0};
        }
        return {png->width(), png->height()};
    }
    std::string Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), {"prefs", "--save-dir", save()});
        return RunCutboard(args).out;
    }
    std::string save() const { return (dir.path() / "save").string(); }

    NoLeakCheckInChildren noLeakCheck;
    TempDir dir;
    int runs = 0;
};

TEST_F(WindowPrefs, TheNextRunOpensAsTheLastOneEndedAndIgnoresStoredNonsense) {
    const auto fresh = WindowSize({});
    if (fresh.first == 0) GTEST_SKIP() << "no window";
    EXPECT_NE(Prefs({"get", "windowX"}), "");

    EXPECT_EQ(WindowSize({"--width", "200", "--height", "300"}), std::make_pair(200, 300));
    EXPECT_EQ(Prefs({"get", "windowWidth"}), "200\n");
    EXPECT_EQ(Prefs({"get", "windowHeight"}), "300\n");
    EXPECT_EQ(WindowSize({}), std::make_pair(200, 300)) << "the stored size is used when none is given";

    Prefs({"set", "windowWidth", "banana"});
    Prefs({"set", "windowHeight", "-4"});
    Prefs({"set", "windowX", "2000000000"});
    EXPECT_EQ(WindowSize({}), fresh) << "nonsense in the store: the window opens as on a first start";
    EXPECT_EQ(Prefs({"get", "windowWidth"}), std::to_string(fresh.first) + "\n") << "and stores what it was";
}

}  // namespace

TEST_F(WindowPrefs, F11TogglesFullscreenAndTheWindowedSizeIsWhatIsStored) {
    // SDL's offscreen windows carry a fullscreen request out, as a window manager does; an X
    // server with no window manager leaves the window as it was (WindowSystem tests that case).
    testing_app::ChildEnvironment offscreen({std::pair<std::string, std::string>{"SDL_VIDEODRIVER", "offscreen"}});
    const std::string big = (dir.path() / "big.png").string(), small = (dir.path() / "small.png").string();
    const fs::path script = dir.path() / "f11.txt";
    testing_app::WriteFile(script, "0.2 key f11\n0.8 screenshot " + big + "\n1.0 key f11\n1.6 screenshot " + small +
                                       "\n1.8 quit\n");
    const auto r = RunCutboard({"--width", "200", "--height", "300", "--script", script.string(), "--save-dir", save()});
    if (r.exitCode != 0 && (r.err.find("cannot open a window") != std::string::npos ||
                            r.out.find("no drawing in the window") != std::string::npos))
        GTEST_SKIP() << "no window";
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("fullscreen on"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fullscreen off"), std::string::npos) << r.out;
    std::string error;
    const auto full = engine::Texture::LoadPng(big, error);
    const auto back = engine::Texture::LoadPng(small, error);
    ASSERT_TRUE(full && back) << error;
    EXPECT_GT(full->width() * full->height(), 200 * 300) << "fullscreen covers the display";
    EXPECT_EQ(back->width(), 200);
    EXPECT_EQ(back->height(), 300);
    EXPECT_EQ(Prefs({"get", "windowWidth"}), "200\n");
    EXPECT_EQ(Prefs({"get", "windowHeight"}), "300\n");
}
