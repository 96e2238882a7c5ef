#pragma once
// The colours of one kind of object. The three lists are parallel: colour index i is named
// colorNames[i], has the colour colors[i] (compared byte for byte with the tool's colour) and
// the base texture textures[i]. Lookups by name take the first match.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/render/texture.h"

class ObjectColors final : public engine::Asset {
public:
    std::string objectName;  // equals the root object name of the kind's template
    std::vector<std::string> colorNames;
    std::vector<engine::Color32> colors;
    std::vector<engine::AssetRef<engine::Texture>> textures;

    static void Reflect(engine::TypeBuilder<ObjectColors>& t) {
        t.Field("objectName", &ObjectColors::objectName)
            .Field("colorNames", &ObjectColors::colorNames)
            .Field("colors", &ObjectColors::colors)
            .Field("textures", &ObjectColors::textures)
            .Menu("Data/ObjectColors", "_ObjectColors");
    }
};
