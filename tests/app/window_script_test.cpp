// Scripts in the window: the screenshot command saves the frames as shown. Skipped where
// no window with OpenGL can be opened; headless, the command only says it saves nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "run_cutboard.h"

using testing_app::NoLeakCheckInChildren;
using testing_app::RunCutboard;
using testing_app::TempDir;
using testing_app::WriteFile;
namespace fs = std::filesystem;

TEST(WindowScript, ScreenshotCommandsSaveTheFramesAsShownAndQuitEndsTheRun) {
    NoLeakCheckInChildren noLeakCheck;
    TempDir dir;
    const fs::path script = dir.path() / "shots.txt";
    const std::string first = (dir.path() / "first.png").string(), later = (dir.path() / "later.png").string();
    WriteFile(script, "0 screenshot " + first + "\n0.2 tap\n0.3 screenshot " + later + "\n0.4 quit\n");
    const auto r = RunCutboard({"--script", script.string(), "--width", "90", "--height", "160", "--save-dir",
                                (dir.path() / "save").string()});
    if (r.exitCode != 0 && (r.err.find("cannot open a window") != std::string::npos ||
                            r.out.find("no drawing in the window") != std::string::npos))
        GTEST_SKIP() << "no window: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& file : {first, later}) {
        std::string error;
        const auto png = engine::Texture::LoadPng(file, error);
        ASSERT_NE(png, nullptr) << error;
        EXPECT_EQ(png->width(), 90);
        EXPECT_EQ(png->height(), 160);
    }
    // The log names the driver; a software rasterizer gets the frame in chunks.
    const size_t about = r.out.find("GL backend: ");
    ASSERT_NE(about, std::string::npos) << r.out;
    const std::string line = r.out.substr(about, r.out.find('\n', about) - about);
    if (line.find("llvmpipe") != std::string::npos) {
        EXPECT_NE(line.find("a software rasterizer, so a frame is flushed every 12000 triangles"), std::string::npos) << line;
    }
}

TEST(WindowScript, TheLinkedProgramsAreKeptInTheSaveDirectoryForTheNextStart) {
    NoLeakCheckInChildren noLeakCheck;
    TempDir dir;
    const std::string save = (dir.path() / "save").string(), shot = (dir.path() / "shot.png").string();
    const std::vector<std::string> args = {"--width", "90", "--height", "160", "--save-dir", save, "--offline",
                                           "--screenshot", shot, "--seconds", "0.5"};
    auto r = RunCutboard(args);
    if (r.exitCode != 0 && (r.err.find("cannot open a window") != std::string::npos ||
                            r.out.find("no drawing in the window") != std::string::npos))
        GTEST_SKIP() << "no window: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path programs = fs::path(save) / "gl-programs";
    if (!fs::exists(programs) && r.out.find("llvmpipe") == std::string::npos)
        GTEST_SKIP() << "this driver keeps no program binaries";
    std::map<fs::path, fs::file_time_type> written;
    for (const auto& f : fs::directory_iterator(programs)) written[f.path()] = f.last_write_time();
    EXPECT_GE(written.size(), 5u);

    // The next start takes them as they are.
    r = RunCutboard(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::map<fs::path, fs::file_time_type> after;
    for (const auto& f : fs::directory_iterator(programs)) after[f.path()] = f.last_write_time();
    EXPECT_EQ(after, written);

    // A damaged one is compiled again and written again, and the run goes on.
    const fs::path damaged = written.begin()->first;
    WriteFile(damaged, "not a program");
    r = RunCutboard(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(testing_app::ReadFile(damaged).substr(0, 8), "CBGLPRG1");
    std::string error;
    EXPECT_NE(engine::Texture::LoadPng(shot, error), nullptr) << error;
}

TEST(WindowScript, HeadlessTheScreenshotCommandSavesNothingAndTheRunGoesOn) {
    TempDir dir;
    const fs::path script = dir.path() / "shots.txt";
    const fs::path shot = dir.path() / "never.png";
    WriteFile(script, "0.1 screenshot " + shot.string() + "\n");
    const auto r = RunCutboard({"--headless", "--seconds", "0.5", "--script", script.string(), "--save-dir",
                                (dir.path() / "save").string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(shot));
    const std::string said = "error: script line 1: screenshot " + shot.string() +
                             ": a headless run draws no frame; nothing is saved";
    EXPECT_NE((r.out + r.err).find(said), std::string::npos) << r.out << r.err;
    EXPECT_EQ(r.LinesStartingWith("RESULT ").size(), 1u);
}

TEST(WindowScript, TheDebugWinsConfettiFallsInFrontOfTheResultPanel) {
    NoLeakCheckInChildren noLeakCheck;
    TempDir dir;
    const std::string save = (dir.path() / "save").string();
    RunCutboard({"prefs", "--save-dir", save, "set", "accepted", "1"});  // no consent dialog in front
    const fs::path script = dir.path() / "win.txt";
    const std::string shot = (dir.path() / "win.png").string();
    WriteFile(script, "1 tap\n2 click /GameplayWindow/DebugWin\n2.9 screenshot " + shot + "\n3 quit\n");
    const auto r = RunCutboard({"--script", script.string(), "--width", "360", "--height", "640", "--save-dir", save,
                                "--offline", "--mute", "--debug"});
    if (r.exitCode != 0 && (r.err.find("cannot open a window") != std::string::npos ||
                            r.out.find("no drawing in the window") != std::string::npos))
        GTEST_SKIP() << "no window: " << r.err;
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string error;
    const auto png = engine::Texture::LoadPng(shot, error);
    ASSERT_NE(png, nullptr) << error;
    // The white panel's left part, beside the emoji and above the button: white and grey text
    // only, unless confetti is drawn over it.
    int coloured = 0, all = 0;
    for (int y = 160; y < 410; ++y)
        for (int x = 43; x < 128; ++x) {
            const engine::Color32 c = png->GetPixel(x, y);
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            coloured += hi - lo > 60;
            ++all;
        }
    EXPECT_GT(coloured, all / 100) << coloured << " of " << all << " pixels in confetti colours";
}
