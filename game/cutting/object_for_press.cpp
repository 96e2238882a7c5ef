#include "game/cutting/object_for_press.h"

#include <string>

#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/drawn_colors.h"
#include "game/core/object_colors.h"

namespace {
constexpr const char* kBaseMap = "_BaseMap";
}  // namespace

void ObjectForPress::ChangeColor(const std::string& colorName) {
    ObjectOnPlate::ChangeColor(colorName);
    ApplyColor(objectColor);
    MakeSecondMaterialForPS();
}

void ObjectForPress::Colorize() { ApplyColor(TableColor(currentColorIndex)); }

void ObjectForPress::RedrawColor() {
    ApplyColor(objectColor);
    MakeSecondMaterialForPS();
}

void ObjectForPress::ApplyColor(engine::Color32 color) {
    if (colorizeMaterial) {
        if (engine::Material* m = MaterialOf(skinnedMeshRenderer.get(), materialIndex, "skinnedMeshRenderer"))
            m->SetColor(DrawnColors::Display(color));
    } else if (engine::Material* m = MaterialOf(skinnedMeshRenderer.get(), materialTextureIndex, "skinnedMeshRenderer")) {
        m->SetTexture(kBaseMap, TableTexture(currentColorIndex));
    }
}

void ObjectForPress::MakeSecondMaterialForPS() {
    const engine::Material* first = MaterialOf(skinnedMeshRenderer.get(), 0, "skinnedMeshRenderer");
    if (!first) return;
    // A copy of the model's material with everything set so far, in the next colour.
    secondMaterial = std::make_unique<engine::Material>(*first);
    const ObjectColors* table = colorTable();
    const int count = table ? static_cast<int>(table->colorNames.size()) : 0;
    const int next = currentColorIndex + 1 < count ? currentColorIndex + 1 : 0;
    if (colorizeMaterial)
        secondMaterial->SetColor(DrawnColors::Display(TableColor(next)));
    else
        secondMaterial->SetTexture(kBaseMap, TableTexture(next));
}

void ObjectForPress::Press(const char* flag) {
    if (engine::Animator* a = animator.get())
        a->SetBool(flag, true);
    else
        ReportError("animator is not set");

    // A renderer keeps a copy of what it is given, so the bursts show the colours of this moment.
    if (engine::ParticleSystem* p = System(0))
        p->renderer().SetMaterial(MaterialOf(skinnedMeshRenderer.get(), 0, "skinnedMeshRenderer"));
    if (engine::ParticleSystem* p = System(1)) {
        if (!secondMaterial) ReportError("no colour was applied, so the second burst has no material");
        p->renderer().SetMaterial(secondMaterial.get());
    }
    Invoke("OnPressDelayed", particleDelay);
}

void ObjectForPress::OnPressDelayed() {
    if (engine::SkinnedMeshRenderer* r = skinnedMeshRenderer.get()) r->object().SetActive(false);
    if (engine::ParticleSystem* p = System(0)) p->Play();
    if (engine::ParticleSystem* p = System(1)) p->Play();
}

engine::ParticleSystem* ObjectForPress::System(size_t index) const {
    engine::ParticleSystem* p = index < ps.size() ? ps[index].get() : nullptr;
    if (!p) ReportError("ps[" + std::to_string(index) + "] is not set (ps needs two particle systems)");
    return p;
}

void ObjectForPress::CutGood() { Press("CutGood"); }
void ObjectForPress::CutPerfect() { Press("CutPerfect"); }
void ObjectForPress::CutReverseGood() { Press("CutReverseGood"); }
