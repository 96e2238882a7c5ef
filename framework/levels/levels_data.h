#pragma once
// The flow controller's ordered list of level settings. Past its end the list repeats its
// tail: from entry `loopOffset` to the last one, so the first levels (tutorials) play once.
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/reflect.h"
#include "framework/levels/levels_setting.h"

namespace Kobu::Core::Levels {

class LevelsData final : public engine::Asset {
public:
    LevelsData() = default;
    LevelsData(int loopOffset, std::vector<engine::AssetRef<LevelsSetting>> levels)
        : loopOffset(loopOffset), _levels(std::move(levels)) {}

    // The setting of zero-based level number `level`. Null, with an error in the log, when the
    // list is empty, `loopOffset` is outside it or `level` is negative.
    const LevelsSetting* GetLevel(int level) const;
    // A list that could leave a level without a setting: empty, an entry not set, or a
    // `loopOffset` outside it. Refused when the data loads.
    std::vector<engine::AssetProblem> Problems() const override;

    static void Reflect(engine::TypeBuilder<LevelsData>& t) {
        t.Field("loopOffset", &LevelsData::loopOffset).Field("_levels", &LevelsData::_levels).Menu("Levels/LevelsData", "");
    }

private:
    std::string LoopOffsetProblem() const;

    int loopOffset = 0;
    std::vector<engine::AssetRef<LevelsSetting>> _levels;
};

}  // namespace Kobu::Core::Levels
