#pragma once
// Fades and switches off input for a whole subtree: alpha multiplies into every graphic
// below it (groups multiply with each other); blocksRaycasts false lets pointer hits pass
// through its graphics; interactable false stops its buttons.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace engine {

class Object;

class CanvasGroup final : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The product of the alphas of the enabled groups on this object and its parents.
    static float AlphaAt(const Object& o);
    // False when an enabled group on the object or a parent does not block raycasts.
    static bool BlocksRaycastsAt(const Object& o);
    // False when an enabled group on the object or a parent is not interactable.
    static bool InteractableAt(const Object& o);

    static void Reflect(TypeBuilder<CanvasGroup>& t);
};

}  // namespace engine
