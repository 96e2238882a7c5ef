#pragma once
// Every colour table of the game: the backdrop gradients and one table per kind of object.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"
#include "game/core/bg_gradient_colors.h"
#include "game/core/object_colors.h"

class ObjectColorsContainer final : public engine::Asset {
public:
    // The member is named after its type, as the data files name it; inside this class the
    // type is spelled ::BGGradientColors.
    engine::AssetRef<::BGGradientColors> BGGradientColors;
    std::vector<engine::AssetRef<ObjectColors>> objectColorsAsset;

    static void Reflect(engine::TypeBuilder<ObjectColorsContainer>& t) {
        t.Field("BGGradientColors", &ObjectColorsContainer::BGGradientColors)
            .Header("Object Colors Assets:")
            .Field("objectColorsAsset", &ObjectColorsContainer::objectColorsAsset)
            .Menu("Data/ObjectColorsContainer", "_ObjectColorsContainer");
    }
};
