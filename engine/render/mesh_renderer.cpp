/*
 * Picks the mesh to draw; a filter wins even when its own mesh is unset.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/object.h"
#include "engine/render/mesh_filter.h"

namespace engine {

const Mesh* MeshRenderer::drawnMesh() const {
    if (const MeshFilter* filter = object().GetComponent<MeshFilter>()) return filter->mesh.get();
    return mesh.get();
}

}  // namespace engine
