#pragma once
// A mesh: vertex streams and one triangle index list per submesh. Submesh i is drawn with
// material i of its renderer.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"

namespace engine {

struct Submesh {
    std::vector<uint32_t> indices;  // three per triangle, into the vertex streams
};

// Up to four bones move a vertex of a skinned mesh; the weights add up to one.
struct BoneWeight {
    std::array<uint16_t, 4> bone{0, 0, 0, 0};
    Vec4 weight{1.0f, 0.0f, 0.0f, 0.0f};
};

class Mesh final : public Asset {
public:
    static constexpr int kUvChannels = 4;

    // Streams: positions is the vertex count; every other stream is empty (not present) or
    // as long as positions.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    // Texture-coordinate channels 0..3, four components each; ordinary textures read x and y.
    std::array<std::vector<Vec4>, kUvChannels> uvs;
    std::vector<Submesh> submeshes;
    // Skinning: per vertex, the bones that move it (empty: the mesh is rigid); per bone, the
    // bind pose, which takes a point of the mesh into the bone's own space.
    std::vector<BoneWeight> boneWeights;
    std::vector<Mat4> bindposes;
    // Whether the vertex data stays readable after an upload (meshes read back at run time).
    bool readable = true;

    size_t vertexCount() const { return positions.size(); }
    size_t submeshCount() const { return submeshes.size(); }
    const std::vector<uint32_t>& GetTriangles(size_t submesh) const;

    // Changes the vertex data took effect from here: a drawing backend re-sends the mesh when
    // this number moves.
    void Upload(bool keepReadable = true) {
        ++version_;
        readable = keepReadable;
    }
    uint64_t version() const { return version_; }

    // The first fault that would make drawing read out of bounds, or "" when there is none.
    std::string Validate() const;

    // Reads the first mesh of a glTF 2.0 file (.gltf or .glb); each primitive becomes a
    // submesh. On failure returns null and sets `error` to "path: why".
    static std::unique_ptr<Mesh> LoadGltf(const std::string& path, std::string& error);

private:
    uint64_t version_ = 0;
};

// Built-in shapes for generated art, by name: "builtin:cube" (1 × 1 × 1), "builtin:quad"
// (1 × 1 in the xy plane, facing −z), "builtin:sphere" (diameter 1), "builtin:cylinder"
// (diameter 1, height 2 along y). All centred on the origin.
bool IsBuiltinMeshName(std::string_view name);
std::unique_ptr<Mesh> MakeBuiltinMesh(std::string_view name, std::string& error);
// One shared copy of each built-in shape, made at first use; null for an unknown name.
const Mesh* BuiltinMesh(std::string_view name);

}  // namespace engine
