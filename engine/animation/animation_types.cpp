/*
 * Puts one component and two asset classes into the global registry; the string given for the clip
 * is the "type" its data carries.
 */
#include "engine/animation/animation_types.h"

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/animator_controller.h"
#include "engine/core/reflect.h"

namespace engine {

void RegisterAnimationTypes() {
    TypeRegistry& r = TypeRegistry::Global();
    r.Component<Animator>("Animator");
    r.Asset<AnimationClip>("AnimationClip");
    r.Asset<AnimatorController>("AnimatorController");
}

}  // namespace engine
