#pragma once
// A screen area that turns pointer events into bound calls: a full-screen tap source by
// default. The area is given in screen fractions (0,0 bottom left to 1,1 top right).
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/input/input.h"
#include "engine/ui/persistent_call.h"

namespace engine {

class PointerArea : public Component {
public:
    Vec2 anchorMin{0.0f, 0.0f};
    Vec2 anchorMax{1.0f, 1.0f};
    std::vector<PersistentCall> onPointerDown;
    std::vector<PersistentCall> onPointerUp;
    std::vector<PersistentCall> onClick;  // press and release inside the area

    // Raised alongside the bound calls, for code that listens.
    Event<const PointerEvent&> OnDown;
    Event<const PointerEvent&> OnUp;

    bool Contains(Vec2 screenPosition) const;

    static void Reflect(TypeBuilder<PointerArea>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnPointer(const PointerEvent& e);
    Subscription subscription_ = 0;
    InputSystem* input_ = nullptr;
    int pressedPointer_ = -1;
};

}  // namespace engine
