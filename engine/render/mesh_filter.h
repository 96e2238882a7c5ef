#pragma once
// Holds the mesh that the mesh renderer on the same object draws.
#include "engine/core/asset.h"
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/render/mesh.h"

namespace engine {

class MeshFilter final : public Component {
public:
    AssetRef<Mesh> mesh;

    static void Reflect(TypeBuilder<MeshFilter>& b) { b.Field("mesh", &MeshFilter::mesh); }
};

}  // namespace engine
