#pragma once
// The settings of one level that the flow controller hands to the level controller. It has no
// fields of its own yet; a level's data lives in its template.
#include "engine/core/asset.h"
#include "engine/core/reflect.h"

namespace Kobu::Core::Levels {

class LevelsSetting : public engine::Asset {
public:
    static void Reflect(engine::TypeBuilder<LevelsSetting>& t) { t.Menu("Levels/LevelsSetting", "LevelsSettingData"); }
};

}  // namespace Kobu::Core::Levels
