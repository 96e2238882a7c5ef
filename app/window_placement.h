#pragma once
// Where the window opens and what it remembers: its size and position (that of its frame, where
// a window manager draws one) are kept in the settings store (prefs) when it closes and used
// at the next start, unless the command line
// gives a size. Stored values that make no sense (missing, not integers, absurd sizes, a
// position off every display) are ignored; a window larger than its display is made to fit.
#include <optional>
#include <vector>

namespace app {

inline constexpr const char* kWindowXKey = "windowX";
inline constexpr const char* kWindowYKey = "windowY";
inline constexpr const char* kWindowWidthKey = "windowWidth";
inline constexpr const char* kWindowHeightKey = "windowHeight";

struct WindowRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const WindowRect&) const = default;
};

struct StoredWindow {
    std::optional<int> x, y, w, h;
};

struct WindowPlacement {
    WindowRect rect;      // x and y are meaningful only when not centred
    bool centred = true;  // centre on the first display
};

// The frame a window manager draws around a window, in pixels on each side (all 0 without one).
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
};

// What is stored for a window whose drawing area is `area` (in screen coordinates) inside
// `frame`: the frame's top-left corner, because a window manager puts a new window's frame
// where the window is asked to open, and the area's size, which is the size a window is asked
// for. Storing the area's own corner would move the window down and right by the frame at
// every start.
WindowRect StoredPlace(const WindowRect& area, const WindowFrame& frame);

// `displays` are the usable areas of the displays (the first is the main one); empty when the
// system can't tell. `commandLineSize` is the --width/--height size when either was given.
WindowPlacement ChooseWindowPlacement(const StoredWindow& stored, std::optional<WindowRect> commandLineSize,
                                      WindowRect defaultSize, const std::vector<WindowRect>& displays);

// The stored values (read from the prefs store) and writing them back.
StoredWindow ReadStoredWindow();
void StoreWindow(const WindowRect& r);

}  // namespace app
