#pragma once
// Draws a mesh that follows a bone hierarchy; the animator moves the bones' transforms.
//
// Bone i of the mesh (its bind pose i) follows the object bones[i]. A mesh without bone
// weights, or a renderer without bones, is drawn rigidly with the renderer's own transform.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer final : public Renderer {
public:
    AssetRef<Mesh> mesh;
    Handle<Object> rootBone;  // optional: the renderer's own object when empty
    std::vector<Handle<Object>> bones;

    const Mesh* drawnMesh() const override { return mesh.get(); }
    // Replaces the drawn mesh with one made at run time (a recoloured copy); the renderer
    // does not own it.
    void SetSharedMesh(const Mesh* m) { mesh = AssetRef<Mesh>(m); }

    // Whether the drawn mesh is deformed by bones (it has bone weights and the renderer bones).
    bool isSkinned() const;
    // Per bone of the drawn mesh, the matrix that takes a vertex at rest into the renderer's
    // space as the bones stand now: inverse(rendererWorld) · boneWorld · bindpose. A bone
    // left empty, or gone, keeps its vertices at rest (identity). `out` is resized to the
    // mesh's bone count.
    void ComputeSkinMatrices(const Mat4& rendererWorld, std::vector<Mat4>& out) const;

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& b) {
        Renderer::Reflect(b);
        b.Field("mesh", &SkinnedMeshRenderer::mesh)
            .Field("rootBone", &SkinnedMeshRenderer::rootBone)
            .Field("bones", &SkinnedMeshRenderer::bones);
    }
};

}  // namespace engine
