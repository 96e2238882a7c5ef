#pragma once
// JSON Schemas (draft 2020-12) of the data directory's files, made from the type registry:
// one per component type and data asset type (fields with their types, defaults, enumerations
// and links), the object template, the scene, the build list, and "data.schema.json", which
// picks the right one for any JSON file of the data directory by its shape. An editor that
// knows the schemas completes and checks the data as it is typed.
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace engine {

struct SchemaFile {
    std::string path;  // relative to the schema directory: "components/Level.schema.json"
    Json schema;
};

// Every schema for the types registered now. Links between the files are relative paths, so
// the set works from any directory.
std::vector<SchemaFile> MakeDataSchemas();

}  // namespace engine
