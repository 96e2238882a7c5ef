#include "engine/render/skinned_mesh_renderer.h"

#include <glm/gtc/matrix_inverse.hpp>

namespace engine {

bool SkinnedMeshRenderer::isSkinned() const {
    const Mesh* m = mesh.get();
    return m && !m->boneWeights.empty() && !m->bindposes.empty() && !bones.empty();
}

void SkinnedMeshRenderer::ComputeSkinMatrices(const Mat4& rendererWorld, std::vector<Mat4>& out) const {
    const Mesh* m = mesh.get();
    const size_t count = m ? m->bindposes.size() : 0;
    out.assign(count, Mat4(1.0f));
    const Mat4 toRenderer = glm::inverse(rendererWorld);
    for (size_t i = 0; i < count && i < bones.size(); ++i)
        if (const Object* bone = bones[i].get()) out[i] = toRenderer * bone->transform().LocalToWorld() * m->bindposes[i];
}

}  // namespace engine
