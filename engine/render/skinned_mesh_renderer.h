#pragma once
// Draws a mesh that follows a bone hierarchy; the animator moves the bones' transforms.
#include "engine/core/asset.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"

namespace engine {

class SkinnedMeshRenderer final : public Renderer {
public:
    AssetRef<Mesh> mesh;
    Handle<Object> rootBone;  // optional: the renderer's own object when empty

    const Mesh* drawnMesh() const override { return mesh.get(); }

    static void Reflect(TypeBuilder<SkinnedMeshRenderer>& b) {
        Renderer::Reflect(b);
        b.Field("mesh", &SkinnedMeshRenderer::mesh).Field("rootBone", &SkinnedMeshRenderer::rootBone);
    }
};

}  // namespace engine
