#pragma once
// Readers for the art files of the data directory, for the asset database to register by
// file extension: ".png" → LoadTextureFile, ".gltf" / ".glb" → LoadMeshFile. Built-in
// shapes ("builtin:cube", ...) are not files: LoadBuiltinMesh makes them.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/asset.h"

namespace engine {

// On failure: null, and `error` says "path: why".
std::unique_ptr<Asset> LoadTextureFile(const std::string& fullPath, std::string& error);
std::unique_ptr<Asset> LoadMeshFile(const std::string& fullPath, std::string& error);
std::unique_ptr<Asset> LoadBuiltinMesh(std::string_view name, std::string& error);

}  // namespace engine
