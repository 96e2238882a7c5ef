/*
 * Starts, tints and parks one effect by walking its lists of particle system handles, skipping
 * empty ones. The lists are independent: a system only in PS plays untinted, and one only in
 * paintable is tinted but not started here.
 */
#include "framework/visual/vfx.h"

namespace Kobu::Visual {

const char* VFXtypes::Name(VFXTypes t) {
    switch (t) {
        case hair: return "hair";
        case spray: return "spray";
        case plusOne: return "plusOne";
        case coinShower: return "coinShower";
        case flyingCoins: return "flyingCoins";
    }
    return "";
}

void VFX::play() {
    object().SetActive(true);
    for (auto& h : PS)
        if (engine::ParticleSystem* ps = h.get()) ps->Play();
}

void VFX::SetGradient(const engine::Gradient& _color) {
    for (auto& h : paintable)
        if (engine::ParticleSystem* ps = h.get()) ps->SetStartColorRandomFromGradient(_color);
}

void VFX::SetColor(const engine::Gradient& color) {
    for (auto& h : paintable)
        if (engine::ParticleSystem* ps = h.get()) ps->SetStartColorGradient(color);
}

void VFX::ResetVFX() {
    object().SetActive(false);
    // Marks the effect as free for the next request. play() does not set this flag, so whoever
    // launches the effect has to.
    inUse = false;
}

void VFX::Reflect(engine::TypeBuilder<VFX>& b) {
    // "type" names the component in data and dumps, so the kind is read and written as "vfxType".
    b.Field("vfxType", &VFX::type)
        .Field("inUse", &VFX::inUse)
        .Field("duration", &VFX::duration)
        .Field("VFXI", &VFX::VFXI)
        .Field("PS", &VFX::PS)
        .Field("paintable", &VFX::paintable);
}

}  // namespace Kobu::Visual
