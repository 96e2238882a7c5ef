#pragma once
// Where the window opens and what it remembers: its size and position are kept in the
// settings store (prefs) when it closes and used at the next start, unless the command line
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

// `displays` are the usable areas of the displays (the first is the main one); empty when the
// system can't tell. `commandLineSize` is the --width/--height size when either was given.
WindowPlacement ChooseWindowPlacement(const StoredWindow& stored, std::optional<WindowRect> commandLineSize,
                                      WindowRect defaultSize, const std::vector<WindowRect>& displays);

// The stored values (read from the prefs store) and writing them back.
StoredWindow ReadStoredWindow();
void StoreWindow(const WindowRect& r);

}  // namespace app
