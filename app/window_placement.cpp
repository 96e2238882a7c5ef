#include "app/window_placement.h"

#include <algorithm>
#include <climits>

#include "engine/platform/prefs.h"

namespace app {

namespace {
constexpr int kMinSize = 64, kMaxSize = 16384;
constexpr int kMaxCoordinate = 1 << 20;
// A window placed so that less than this much of it shows on a display is lost off screen.
constexpr int kMinVisible = 64;
// A frame thicker than this on a side is not believed.
constexpr int kMaxFrame = 256;

long long Overlap(const WindowRect& a, const WindowRect& b) {
    const long long w = std::min<long long>(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const long long h = std::min<long long>(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

bool SaneSize(const std::optional<int>& v) { return v && *v >= kMinSize && *v <= kMaxSize; }
bool SaneCoordinate(const std::optional<int>& v) { return v && *v > -kMaxCoordinate && *v < kMaxCoordinate; }
}  // namespace

WindowPlacement ChooseWindowPlacement(const StoredWindow& stored, std::optional<WindowRect> commandLineSize,
                                      WindowRect defaultSize, const std::vector<WindowRect>& displays) {
    WindowPlacement out;
    out.rect = defaultSize;
    const bool sizeGiven = commandLineSize.has_value();
    if (sizeGiven) {
        out.rect.w = commandLineSize->w;
        out.rect.h = commandLineSize->h;
    } else if (SaneSize(stored.w) && SaneSize(stored.h)) {
        out.rect.w = *stored.w;
        out.rect.h = *stored.h;
    }
    const bool havePosition = SaneCoordinate(stored.x) && SaneCoordinate(stored.y);
    if (havePosition) {
        out.rect.x = *stored.x;
        out.rect.y = *stored.y;
        out.centred = false;
    }
    if (displays.empty()) return out;

    // The display the window is on: the one it covers most; none when it is off them all.
    const WindowRect* on = &displays.front();
    if (!out.centred) {
        long long best = 0;
        const WindowRect* found = nullptr;
        for (const WindowRect& d : displays) {
            const long long a = Overlap(out.rect, d);
            if (a > best) best = a, found = &d;
        }
        const bool visible = found && best >= static_cast<long long>(std::min({kMinVisible, out.rect.w, out.rect.h})) *
                                                   std::min({kMinVisible, out.rect.w, out.rect.h});
        if (visible) on = found;
        else out.centred = true;
    }
    // A remembered (or default) size never exceeds the display: it shrinks, keeping its shape.
    // A size asked for on the command line is what was asked.
    if (!sizeGiven && (out.rect.w > on->w || out.rect.h > on->h)) {
        const double scale = std::min(static_cast<double>(on->w) / out.rect.w, static_cast<double>(on->h) / out.rect.h);
        out.rect.w = std::max(kMinSize, static_cast<int>(out.rect.w * scale));
        out.rect.h = std::max(kMinSize, static_cast<int>(out.rect.h * scale));
    }
    if (!out.centred) {
        // Wholly on its display where it fits, its top-left corner on it where it doesn't.
        out.rect.x = std::clamp(out.rect.x, on->x, std::max(on->x, on->x + on->w - out.rect.w));
        out.rect.y = std::clamp(out.rect.y, on->y, std::max(on->y, on->y + on->h - out.rect.h));
    }
    return out;
}

WindowRect StoredPlace(const WindowRect& area, const WindowFrame& frame) {
    auto side = [](int v) { return v >= 0 && v <= kMaxFrame ? v : 0; };
    return {area.x - side(frame.left), area.y - side(frame.top), area.w, area.h};
}

StoredWindow ReadStoredWindow() {
    StoredWindow s;
    auto read = [](const char* key) -> std::optional<int> {
        if (!engine::Prefs::HasKey(key)) return std::nullopt;
        // A value of another kind (a string) reads as the default: ignored like a missing one.
        const int a = engine::Prefs::GetInt(key, INT_MIN), b = engine::Prefs::GetInt(key, INT_MAX);
        if (a != b) return std::nullopt;
        return a;
    };
    s.x = read(kWindowXKey);
    s.y = read(kWindowYKey);
    s.w = read(kWindowWidthKey);
    s.h = read(kWindowHeightKey);
    return s;
}

void StoreWindow(const WindowRect& r) {
    engine::Prefs::SetInt(kWindowXKey, r.x);
    engine::Prefs::SetInt(kWindowYKey, r.y);
    engine::Prefs::SetInt(kWindowWidthKey, r.w);
    engine::Prefs::SetInt(kWindowHeightKey, r.h);
}

}  // namespace app
