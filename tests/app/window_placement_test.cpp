// Where the window opens: the remembered size and position where they make sense, else the
// default, centred; a size from the command line wins over the remembered one.
#include "app/window_placement.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using app::ChooseWindowPlacement;
using app::StoredWindow;
using app::WindowRect;

const WindowRect kDefault{0, 0, 540, 960};
const std::vector<WindowRect> kOneDisplay = {{0, 0, 1920, 1080}};
const std::vector<WindowRect> kTwoDisplays = {{0, 0, 1920, 1080}, {1920, -200, 1200, 1900}};

struct Case {
    const char* what;
    StoredWindow stored;
    std::optional<WindowRect> commandLine;
    std::vector<WindowRect> displays;
    bool centred;
    WindowRect want;  // x and y are checked only when not centred
};

TEST(WindowPlacement, RestoresWhatMakesSenseAndIgnoresTheRest) {
    const Case cases[] = {
        {"nothing stored", {}, {}, kOneDisplay, true, {0, 0, 540, 960}},
        {"as it was left", {100, 50, 600, 800}, {}, kOneDisplay, false, {100, 50, 600, 800}},
        {"a size on the command line wins", {100, 50, 600, 800}, WindowRect{0, 0, 90, 160}, kOneDisplay, false,
         {100, 50, 90, 160}},
        {"sizes that make no sense", {100, 50, 0, -5}, {}, kOneDisplay, false, {100, 50, 540, 960}},
        {"an absurd size", {100, 50, 100000, 800}, {}, kOneDisplay, false, {100, 50, 540, 960}},
        {"half a size", {100, 50, 600, std::nullopt}, {}, kOneDisplay, false, {100, 50, 540, 960}},
        {"no position", {std::nullopt, 50, 600, 800}, {}, kOneDisplay, true, {0, 0, 600, 800}},
        {"absurd coordinates", {INT_MIN, INT_MAX, 600, 800}, {}, kOneDisplay, true, {0, 0, 600, 800}},
        {"off every display", {5000, 3000, 600, 800}, {}, kOneDisplay, true, {0, 0, 600, 800}},
        {"a sliver on the display", {1900, 1070, 600, 800}, {}, kOneDisplay, true, {0, 0, 600, 800}},
        {"partly off: moved onto it", {1600, -100, 600, 800}, {}, kOneDisplay, false, {1320, 0, 600, 800}},
        {"larger than the display: shrunk, same shape", {0, 0, 1000, 2000}, {}, kOneDisplay, false, {0, 0, 540, 1080}},
        {"a default larger than the display", {}, {}, {{0, 0, 1024, 768}}, true, {0, 0, 432, 768}},
        {"on the second display", {2000, 100, 600, 1600}, {}, kTwoDisplays, false, {2000, 100, 600, 1600}},
        {"fits the second display only", {2000, -150, 700, 1800}, {}, kTwoDisplays, false, {2000, -150, 700, 1800}},
        {"displays unknown: as stored", {-20, 30, 600, 800}, {}, {}, false, {-20, 30, 600, 800}},
    };
    for (const Case& c : cases) {
        const auto got = ChooseWindowPlacement(c.stored, c.commandLine, kDefault, c.displays);
        EXPECT_EQ(got.centred, c.centred) << c.what;
        EXPECT_EQ(got.rect.w, c.want.w) << c.what;
        EXPECT_EQ(got.rect.h, c.want.h) << c.what;
        if (!c.centred) {
            EXPECT_EQ(got.rect.x, c.want.x) << c.what;
            EXPECT_EQ(got.rect.y, c.want.y) << c.what;
        }
    }
}

// A window manager as most X ones behave: a new window's frame goes where the window is asked to
// open, and its drawing area sits inside the frame.
WindowRect OpenUnder(const app::WindowFrame& frame, const WindowRect& asked) {
    return {asked.x + frame.left, asked.y + frame.top, asked.w, asked.h};
}

TEST(WindowPlacement, ReopeningPutsTheWindowWhereItWas) {
    struct FrameCase {
        const char* what;
        app::WindowFrame frame;
    };
    const FrameCase frames[] = {
        {"no window manager", {0, 0, 0, 0}},
        {"a title bar and thin sides", {20, 1, 5, 1}},
        {"a thick frame", {38, 8, 8, 8}},
    };
    for (const FrameCase& c : frames) {
        WindowRect area{700, 200, 300, 400};  // where the player left it
        const WindowRect firstArea = area;
        for (int start = 0; start < 5; ++start) {
            const WindowRect stored = app::StoredPlace(area, c.frame);
            const auto place = ChooseWindowPlacement({stored.x, stored.y, stored.w, stored.h}, {}, kDefault, kOneDisplay);
            ASSERT_FALSE(place.centred) << c.what;
            area = OpenUnder(c.frame, place.rect);
            EXPECT_EQ(area, firstArea) << c.what << ", start " << start + 1;
        }
    }
    // A frame that can't be true (a failed query) leaves the drawing area's corner as it is.
    EXPECT_EQ(app::StoredPlace({10, 20, 300, 400}, {-1, -1, -1, -1}), (WindowRect{10, 20, 300, 400}));
    EXPECT_EQ(app::StoredPlace({10, 20, 300, 400}, {100000, 4, 0, 0}), (WindowRect{6, 20, 300, 400}));
}

}  // namespace
