#pragma once
// The level templates in play order; play loops back to the first after the last.
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"

class LevelContainer final : public engine::Asset {
public:
    std::vector<engine::TemplateRef> levels;  // each root carries a Level

    static void Reflect(engine::TypeBuilder<LevelContainer>& t) {
        t.Field("levels", &LevelContainer::levels).Menu("Data/LevelContainer", "_Levels");
    }
};
