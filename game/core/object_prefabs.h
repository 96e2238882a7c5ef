#pragma once
// The templates of the cuttable objects. A board entry names a template by its root's object
// name; the first template of that name is used.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

class ObjectPrefabs final : public engine::Asset {
public:
    std::vector<engine::TemplateRef> objects;

    static void Reflect(engine::TypeBuilder<ObjectPrefabs>& t) {
        t.Field("objects", &ObjectPrefabs::objects).Menu("Data/ObjectPrefabs", "_ObjectPrefabs");
    }
};
