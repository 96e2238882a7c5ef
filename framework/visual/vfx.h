#pragma once
// One pooled particle effect: the component on the root of an effect template. It plays its
// particle systems, takes the controller's colours on its paintable systems, and parks itself.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/gradient.h"
#include "engine/render/particle_system.h"
#include "engine/ui/enum_names.h"

namespace Kobu::Visual {

struct VFXtypes {
    enum VFXTypes { hair = 0, spray = 1, plusOne = 2, coinShower = 3, flyingCoins = 4 };
    // "hair", "spray", ...; "" for a value outside the list.
    static const char* Name(VFXTypes t);
};

class VFX final : public engine::Component {
public:
    VFXtypes::VFXTypes type = VFXtypes::hair;
    bool inUse = false;
    float duration = 1.0f;
    engine::Handle<engine::Object> VFXI;
    std::vector<engine::Handle<engine::ParticleSystem>> PS;
    std::vector<engine::Handle<engine::ParticleSystem>> paintable;

    // Activates the effect's object, then starts every system of PS in order.
    void play();
    // Paintable systems start each particle in a colour drawn at random from the gradient.
    void SetGradient(const engine::Gradient& _color);
    // Paintable systems start particles in the gradient's colour at the time of their cycle.
    void SetColor(const engine::Gradient& color);
    // Deactivates the effect's object; free again.
    void ResetVFX();

    static void Reflect(engine::TypeBuilder<VFX>& b);
};

}  // namespace Kobu::Visual

namespace engine {
// Read by name ("spray") or by number, written by name.
ENGINE_NAMED_ENUM_CODEC(Kobu::Visual::VFXtypes::VFXTypes, "hair", "spray", "plusOne", "coinShower", "flyingCoins");
}  // namespace engine
