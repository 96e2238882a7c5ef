/*
 * Hands out pooled effects and takes them back after a timed wait. SetVFX picks a free effect or
 * has createVFXPool copy a template, and Launch marks it as used and starts the routine active,
 * which ends in vfxReset. The inUse flag keeps a running effect from being handed out again.
 */
#include "framework/visual/vfx_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace Kobu::Visual {

void VFXController::OnStart() {
    // Replaces any colour set before the start.
    currentGradient = DefaultGradient;
    vfxPull.clear();
    engine::Object* holder = VFXPullHolder.get();
    if (!holder) return;
    // Inactive effects under the holder are not found.
    std::vector<VFX*> found;
    holder->GetComponentsInChildren(found);
    for (VFX* v : found) {
        vfxPull.emplace_back(v);
        v->object().SetActive(false);
    }
}

VFX* VFXController::createVFXPool(VFXtypes::VFXTypes type) {
    for (const engine::Handle<VFX>& t : VFXs) {
        const VFX* prefab = t.get();
        if (!prefab || prefab->type != type) continue;
        engine::Object* holder = VFXPullHolder.get();
        engine::Object* copy = engine::Instantiate(prefab->object(), holder ? &holder->transform() : nullptr);
        if (!copy) return nullptr;
        copy->SetActive(false);
        VFX* v = copy->GetComponent<VFX>();
        if (v) vfxPull.emplace_back(v);
        return v;
    }
    engine::Log::Error(std::string("VFX Controller doesn`t hold prefab of type: ") + VFXtypes::Name(type));
    return nullptr;
}

void VFXController::Launch(VFX& vfx, const engine::Vec3& position) {
    // Moved before it is activated, so the effect does not start at its parked place.
    vfx.transform().SetPosition(position);
    vfx.object().SetActive(true);
    vfx.inUse = true;
    vfx.play();
    // The routine holds a handle rather than a pointer, so an effect destroyed during the wait is
    // skipped instead of being reset.
    StartRoutine(active(engine::Handle<VFX>(&vfx)));
}

void VFXController::SetVFX(const engine::Vec3& _position, VFXtypes::VFXTypes type) {
    for (const engine::Handle<VFX>& h : vfxPull) {
        VFX* v = h.get();
        if (!v) continue;
        // Effects passed over on the way to a free one are tinted too; those after it are not
        // visited.
        v->SetGradient(currentGradient);
        if (v->type == type && !v->inUse) {
            Launch(*v, _position);
            return;
        }
    }
    if (VFX* v = createVFXPool(type)) {
        v->SetGradient(currentGradient);
        Launch(*v, _position);
    }
}

void VFXController::SetColor(const engine::Gradient& gradient) {
    // Kept as well as applied, because SetVFX tints effects added to the pool later from this
    // field.
    currentGradient = gradient;
    for (const engine::Handle<VFX>& h : vfxPull)
        if (VFX* v = h.get()) v->SetGradient(currentGradient);
}

void VFXController::SetColor(const engine::Color& color) {
    // One colour key at 0, one alpha key (alpha 1) at 0.
    SetColor(engine::Gradient({{0.0f, engine::Color(color.r, color.g, color.b, 1.0f)}}));
}

engine::Routine VFXController::active(engine::Handle<VFX> vfx) {
    // The duration is read once, as the wait begins; changing it later does not move the reset.
    co_await engine::WaitSeconds(vfx ? vfx->duration : 0.0f);
    if (VFX* v = vfx.get()) vfxReset(*v);
}

void VFXController::vfxReset(VFX& vfx) {
    vfx.transform().SetPosition(engine::Vec3(0, 0, 10));
    vfx.ResetVFX();
}

void VFXController::Reflect(engine::TypeBuilder<VFXController>& b) {
    b.Field("VFXPullHolder", &VFXController::VFXPullHolder)
        .Field("VFXs", &VFXController::VFXs)
        .Field("DefaultGradient", &VFXController::DefaultGradient);
}

}  // namespace Kobu::Visual
