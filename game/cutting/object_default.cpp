#include "game/cutting/object_default.h"

#include "engine/animation/animator.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/core/drawn_colors.h"

namespace {
constexpr const char* kBaseMap = "_BaseMap";
}  // namespace

void ObjectDefault::ChangeColor(const std::string& colorName) {
    ObjectOnPlate::ChangeColor(colorName);
    ApplyColor(objectColor);
    // An empty slot in the table clears the texture.
    if (engine::Material* m = MaterialOf(skinnedMeshRenderer.get(), materialTextureIndex, "skinnedMeshRenderer"))
        m->SetTexture(kBaseMap, TableTexture(currentColorIndex));
}

void ObjectDefault::Colorize() {
    ApplyColor(TableColor(currentColorIndex));
    // Unlike ChangeColor, an empty slot leaves the texture as it is.
    if (const engine::Texture* texture = TableTexture(currentColorIndex))
        if (engine::Material* m = MaterialOf(skinnedMeshRenderer.get(), materialTextureIndex, "skinnedMeshRenderer"))
            m->SetTexture(kBaseMap, texture);
}

void ObjectDefault::RedrawColor() { ApplyColor(objectColor); }

void ObjectDefault::ApplyColor(engine::Color32 color) {
    const engine::Color c = DrawnColors::Display(color);
    if (engine::Material* m = MaterialOf(skinnedMeshRenderer.get(), materialIndex, "skinnedMeshRenderer"))
        m->SetColor(c);
    if (hasFullObject)
        if (engine::Material* m = MaterialOf(fullObjectMeshRenderer.get(), 0, "fullObjectMeshRenderer"))
            m->SetColor(c);
}

void ObjectDefault::OnStart() {
    if (!hasFullObject) return;
    if (engine::Object* cut = cutObject.get())
        cut->SetActive(false);
    else
        ReportError("cutObject is not set");
}

void ObjectDefault::ChangeObject() {
    if (hasFullObject) {
        if (engine::Object* full = fullObject.get())
            full->SetActive(false);
        else
            ReportError("fullObject is not set");
    }
    if (engine::Object* cut = cutObject.get())
        cut->SetActive(true);
    else
        ReportError("cutObject is not set");
}

void ObjectDefault::SetFlag(const char* flag) {
    if (engine::Animator* a = animator.get())
        a->SetBool(flag, true);
    else
        ReportError("animator is not set");
}

void ObjectDefault::CutGood() {
    ChangeObject();
    SetFlag("CutGood");
}

void ObjectDefault::CutPerfect() {
    // Every second perfect cut, on average, shows the cut model facing the other way.
    if (engine::Random::Range(0, 2) == 0)
        if (engine::Object* cut = cutObject.get()) cut->transform().Rotate(engine::Vec3(0, 1, 0), 180.0f, engine::Space::Self);
    ChangeObject();
    SetFlag("CutPerfect");
}

void ObjectDefault::CutReverseGood() {
    ChangeObject();
    SetFlag("CutReverseGood");
}
