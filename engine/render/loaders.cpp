/*
 * Adapts the texture and mesh readers to one shape, a unique_ptr to Asset, by passing each call
 * straight on with its `error` string.
 */
#include "engine/render/loaders.h"

#include "engine/render/mesh.h"
#include "engine/render/texture.h"

namespace engine {

std::unique_ptr<Asset> LoadTextureFile(const std::string& fullPath, std::string& error) {
    return Texture::LoadPng(fullPath, error);
}

std::unique_ptr<Asset> LoadMeshFile(const std::string& fullPath, std::string& error) {
    return Mesh::LoadGltf(fullPath, error);
}

std::unique_ptr<Asset> LoadBuiltinMesh(std::string_view name, std::string& error) {
    return MakeBuiltinMesh(name, error);
}

}  // namespace engine
