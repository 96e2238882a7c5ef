#pragma once
// Plays particle effects by kind at a world position from a pool that only grows: a free
// effect of the kind is reused, else a copy of the kind's template is added. An effect goes
// back to the pool after its duration, parked at (0, 0, 10). All pooled effects take the
// controller's current colours.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/render/gradient.h"
#include "framework/visual/vfx.h"

namespace Kobu::Visual {

class VFXController final : public engine::Component {
public:
    engine::Handle<engine::Object> VFXPullHolder;
    std::vector<engine::Handle<VFX>> VFXs;  // one template per kind
    engine::Gradient DefaultGradient;

    void SetVFX(const engine::Vec3& _position, VFXtypes::VFXTypes type);
    void SetColor(const engine::Gradient& gradient);
    void SetColor(const engine::Color& color);
    VFX* createVFXPool(VFXtypes::VFXTypes type);
    void vfxReset(VFX& vfx);

    const std::vector<engine::Handle<VFX>>& pool() const { return vfxPull; }
    const engine::Gradient& gradient() const { return currentGradient; }

    static void Reflect(engine::TypeBuilder<VFXController>& b);

protected:
    void OnStart() override;

private:
    engine::Routine active(engine::Handle<VFX> vfx);
    void Launch(VFX& vfx, const engine::Vec3& position);

    std::vector<engine::Handle<VFX>> vfxPull;
    engine::Gradient currentGradient;
};

}  // namespace Kobu::Visual
