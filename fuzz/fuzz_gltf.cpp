// Fuzz target: the glTF reader, on a text model (.gltf) or a binary one (.glb, when the input
// starts with the binary magic), in a folder that holds one buffer file.
#include <cstring>

#include "engine/render/mesh.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool binary = size >= 4 && std::memcmp(data, "glTF", 4) == 0;
    const std::string link = fuzz_support::WriteInput(binary ? "model.glb" : "model.gltf", data, size);
    std::string error;
    auto mesh = engine::Mesh::LoadGltf(fuzz_support::DataDir() + "/" + link, error);
    if (mesh && !mesh->Validate().empty()) __builtin_trap();  // a mesh that would draw out of bounds
    return 0;
}
