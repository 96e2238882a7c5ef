#pragma once
// Fingers as pointers 1..10: the lowest free pointer is given at the touch and kept until the
// finger lifts, so several fingers work at once. The window's and the browser's input share it.
#include <cstdint>
#include <map>

namespace app {

class FingerPointers {
public:
    static constexpr int kMaxFingers = 10;

    // The pointer of a finger; with `allocate`, a new one for a finger not seen yet. -1 when
    // unknown, or when more fingers are down than there are pointers (that one is ignored).
    int Of(int64_t finger, bool allocate) {
        if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
        if (!allocate) return -1;
        for (int id = 1; id <= kMaxFingers; ++id) {
            bool used = false;
            for (auto& [f, p] : fingers_) used = used || p == id;
            if (!used) {
                fingers_[finger] = id;
                return id;
            }
        }
        return -1;
    }
    void Lift(int64_t finger) { fingers_.erase(finger); }

private:
    std::map<int64_t, int> fingers_;
};

}  // namespace app
