#pragma once
// A cuttable object shown as a model that is swapped for its cut model when cut (a full and a
// cut model, or only the cut model), whose animator then plays the cut.
#include "engine/animation/animator.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/cutting/object_on_plate.h"

class ObjectDefault final : public ObjectOnPlate {
public:
    // Editor fields.
    engine::Handle<engine::SkinnedMeshRenderer> skinnedMeshRenderer;  // the animated model: colour and texture
    engine::Handle<engine::Animator> animator;                        // gets the cut flags
    bool hasFullObject = true;                                        // a separate uncut model exists
    engine::Handle<engine::Object> fullObject;                        // hidden at the cut
    engine::Handle<engine::MeshRenderer> fullObjectMeshRenderer;      // the uncut model's colour
    engine::Handle<engine::Object> cutObject;                         // hidden until the cut when hasFullObject

    void ChangeColor(const std::string& colorName) override;
    void RedrawColor() override;

    static void Reflect(engine::TypeBuilder<ObjectDefault>& t) {
        t.Base(engine::TypeRegistry::Global().Component<ObjectOnPlate>("ObjectOnPlate"))
            .Field("skinnedMeshRenderer", &ObjectDefault::skinnedMeshRenderer)
            .Field("animator", &ObjectDefault::animator)
            .Field("hasFullObject", &ObjectDefault::hasFullObject)
            .Field("fullObject", &ObjectDefault::fullObject)
            .Field("fullObjectMeshRenderer", &ObjectDefault::fullObjectMeshRenderer)
            .Field("cutObject", &ObjectDefault::cutObject)
            .Method("Colorize", &ObjectDefault::Colorize);
    }

protected:
    void OnStart() override;
    void CutGood() override;
    void CutPerfect() override;
    void CutReverseGood() override;

private:
    void ChangeObject();  // the model swap
    void SetFlag(const char* flag);
    // Re-applies the current colour from the tables; reachable from animation data only.
    void Colorize();
    void ApplyColor(engine::Color32 color);
};
