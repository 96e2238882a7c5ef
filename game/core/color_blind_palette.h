#pragma once
// The colours the colour-blind-safe mode draws in, and the symbol that each colour carries in
// that mode. The lists are parallel and keyed by the colour names of the object colour tables:
// colour name colorNames[i] is drawn as colors[i] and marked with symbols[i]. The rules keep
// comparing the tables' own colours; only what is drawn changes (see drawn_colors.h).
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"
#include "engine/ui/sprite.h"

class ColorBlindPalette final : public engine::Asset {
public:
    std::vector<std::string> colorNames;
    std::vector<engine::Color32> colors;
    std::vector<engine::AssetRef<engine::Sprite>> symbols;

    static void Reflect(engine::TypeBuilder<ColorBlindPalette>& t) {
        t.Field("colorNames", &ColorBlindPalette::colorNames)
            .Field("colors", &ColorBlindPalette::colors)
            .Field("symbols", &ColorBlindPalette::symbols)
            .Menu("Data/ColorBlindPalette", "_ColorBlindPalette");
    }
};
