#pragma once
// Tap to pick: at every new touch or mouse press, a ray from `_camera` through the
// press meets every collider on physics layer 8 (mask 256) within 1000 units, in the physics
// engine's order (nearest first), and each pick-up item on a hit object that counts as picked
// raises OnIngredientClick once. A pointer that stays down picks nothing more.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/physics/i_pick_up_able_item.h"

class PickUpAbleManager final : public engine::Component {
public:
    static constexpr uint32_t kLayerMask = 256;  // layer 8
    static constexpr float kMaxDistance = 1000.0f;

    // Raised once per picked item; starts with one handler that does nothing.
    engine::Event<Temp> OnIngredientClick;

    PickUpAbleManager() { OnIngredientClick.Add([](Temp) {}); }

    static void Reflect(engine::TypeBuilder<PickUpAbleManager>& t) {
        t.Field("_camera", &PickUpAbleManager::_camera);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void OnPointer(const engine::PointerEvent& e);

    engine::Handle<engine::Camera> _camera;
    engine::Subscription subscription_ = 0;
    engine::InputSystem* input_ = nullptr;
    std::vector<engine::Vec2> presses_;  // where pointers went down in this frame's input
};

// The world ray from `camera` through a screen point (pixels, origin bottom left) of a screen
// of `screenSize`: its origin and unit direction.
struct ScreenRay {
    engine::Vec3 origin;
    engine::Vec3 direction;
};
ScreenRay ScreenPointToRay(const engine::Camera& camera, engine::Vec2 screenPoint, engine::Vec2 screenSize);
