#pragma once
// The backdrop gradients: two parallel lists indexed by Level.gradientNumber.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

class BGGradientColors final : public engine::Asset {
public:
    std::vector<engine::Color32> topColors;
    std::vector<engine::Color32> bottomColors;

    static void Reflect(engine::TypeBuilder<BGGradientColors>& t) {
        t.Field("topColors", &BGGradientColors::topColors)
            .Field("bottomColors", &BGGradientColors::bottomColors)
            .Menu("Data/BGGradientColors", "_BGGradientColors");
    }
};
