#pragma once
// Draws a mesh with one material per submesh.
#include "engine/core/asset.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class MeshRenderer final : public Renderer {
public:
    // Drawn unless a MeshFilter on the same object supplies the mesh (see drawnMesh()).
    AssetRef<Mesh> mesh;
    // Per-vertex streams (colours, texture channels) that take the place of the drawn mesh's
    // own; the positions must match it vertex for vertex. Set at run time, not from data.
    const Mesh* additionalVertexStreams = nullptr;

    // The mesh filter's mesh when the object has a filter, else `mesh`.
    const Mesh* drawnMesh() const override;

    static void Reflect(TypeBuilder<MeshRenderer>& b) {
        Renderer::Reflect(b);
        b.Field("mesh", &MeshRenderer::mesh);
    }
};

}  // namespace engine
