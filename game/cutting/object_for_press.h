#pragma once
// A cuttable object that is pressed instead of cut: its animator plays the press, then the
// model disappears and two particle bursts play, one drawn with the model's first material and
// one with a copy of it in the next colour of the object's colour list (wrapping to the first).
#include <memory>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/cutting/object_on_plate.h"

class ObjectForPress final : public ObjectOnPlate {
public:
    // Editor fields.
    engine::Handle<engine::SkinnedMeshRenderer> skinnedMeshRenderer;  // hidden when the press bursts
    // At least two: [0] bursts with the model's first material, [1] with the next colour's copy.
    std::vector<engine::Handle<engine::ParticleSystem>> ps;
    engine::Handle<engine::Animator> animator;  // gets the cut flags
    bool colorizeMaterial = true;               // true: colours as material colours; false: as textures

    void ChangeColor(const std::string& colorName) override;
    void RedrawColor() override;

    // The copy in the next colour, made by ChangeColor; null before.
    const engine::Material* secondMaterialForParticles() const { return secondMaterial.get(); }

    static void Reflect(engine::TypeBuilder<ObjectForPress>& t) {
        t.Base(engine::TypeRegistry::Global().Component<ObjectOnPlate>("ObjectOnPlate"))
            .Field("skinnedMeshRenderer", &ObjectForPress::skinnedMeshRenderer)
            .Field("ps", &ObjectForPress::ps)
            .Field("animator", &ObjectForPress::animator)
            .Field("colorizeMaterial", &ObjectForPress::colorizeMaterial)
            .Method("OnPressDelayed", &ObjectForPress::OnPressDelayed)
            .Method("Colorize", &ObjectForPress::Colorize);
    }

protected:
    void CutGood() override;
    void CutPerfect() override;
    void CutReverseGood() override;

private:
    void ApplyColor(engine::Color32 color);
    void MakeSecondMaterialForPS();
    void Press(const char* flag);
    void OnPressDelayed();  // the burst
    // Re-applies the current colour from the tables; reachable from animation data only.
    void Colorize();
    engine::ParticleSystem* System(size_t index) const;  // null, with an error, when missing

    std::unique_ptr<engine::Material> secondMaterial;
    static constexpr float particleDelay = 0.1f;  // seconds from the press to the burst
};
