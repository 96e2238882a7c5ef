#pragma once
// Every colour table of the game: the backdrop gradients, one table per kind of object, and the
// palette of the colour-blind-safe mode (optional).
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"
#include "game/core/bg_gradient_colors.h"
#include "game/core/color_blind_palette.h"
#include "game/core/object_colors.h"

class ObjectColorsContainer final : public engine::Asset {
public:
    // The member is named after its type, as the data files name it; inside this class the
    // type is spelled ::BGGradientColors.
    engine::AssetRef<::BGGradientColors> BGGradientColors;
    std::vector<engine::AssetRef<ObjectColors>> objectColorsAsset;
    engine::AssetRef<ColorBlindPalette> colorBlindPalette;

    static void Reflect(engine::TypeBuilder<ObjectColorsContainer>& t) {
        t.Field("BGGradientColors", &ObjectColorsContainer::BGGradientColors)
            .Header("Object Colors Assets:")
            .Field("objectColorsAsset", &ObjectColorsContainer::objectColorsAsset)
            .Field("colorBlindPalette", &ObjectColorsContainer::colorBlindPalette)
            .Menu("Data/ObjectColorsContainer", "_ObjectColorsContainer");
    }
};
