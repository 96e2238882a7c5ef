#include "app/autoplay.h"

#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"

namespace app {

double Autoplay::NextUnit() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / static_cast<double>(1ull << 53);
}

void Autoplay::Tap(engine::InputSystem& input) {
    const engine::Vec2 centre = input.screenSize() * 0.5f;
    input.Push({engine::PointerEvent::Kind::Down, 0, centre, {}});
    input.Push({engine::PointerEvent::Kind::Up, 0, centre, {}});
    ++taps_;
}

void Autoplay::Poll(engine::Engine& e, engine::InputSystem& input) {
    if (style_ == Style::Sloppy) {
        const double now = e.time().time;
        if (nextSloppyTap_ < 0) nextSloppyTap_ = now + 0.3 + 1.5 * NextUnit();
        if (now >= nextSloppyTap_) {
            Tap(input);
            nextSloppyTap_ = now + 0.3 + 1.5 * NextUnit();
        }
        return;
    }
    if (!tool_) {
        for (auto& r : e.activeScene().roots())
            if (Tool* t = r->GetComponentInChildren<Tool>()) {
                tool_ = t;
                break;
            }
        if (!tool_) return;
    }
    const Tool& tool = *tool_;
    if (!tool.canMoving()) return;
    const ObjectOnPlate* target = tool.currentObjectOnPlate();
    if (!target || target->isCut()) return;
    if (!(target->objectColor == tool.toolColor)) return;
    if (target->colliderState() != "Perfect") return;
    Tap(input);
}

}  // namespace app
