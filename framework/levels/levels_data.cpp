#include "framework/levels/levels_data.h"

#include <string>

#include "engine/core/log.h"

namespace Kobu::Core::Levels {

const LevelsSetting* LevelsData::GetLevel(int level) const {
    const int n = static_cast<int>(_levels.size());
    auto fail = [&](const std::string& why) -> const LevelsSetting* {
        engine::Log::Error("LevelsData " + (path.empty() ? std::string("(built in code)") : path) + ": " + why);
        return nullptr;
    };
    if (level < 0) return fail("no level " + std::to_string(level) + ": level numbers start at 0");
    if (level < n) return _levels[level].get();
    if (std::string bad = LoopOffsetProblem(); !bad.empty())
        return fail(bad + ", so level " + std::to_string(level) + " has no setting");
    return _levels[loopOffset + (level - n) % (n - loopOffset)].get();
}

std::string LevelsData::LoopOffsetProblem() const {
    const int n = static_cast<int>(_levels.size());
    if (loopOffset >= 0 && loopOffset < n) return "";
    return "loopOffset " + std::to_string(loopOffset) + " is outside the list of " + std::to_string(n) + " levels";
}

std::vector<engine::AssetProblem> LevelsData::Problems() const {
    std::vector<engine::AssetProblem> out;
    if (_levels.empty()) return {{"_levels", "the list holds no level setting: no level could be played"}};
    for (size_t i = 0; i < _levels.size(); ++i)
        if (!_levels[i]) out.push_back({"_levels[" + std::to_string(i) + "]", "not set"});
    if (std::string bad = LoopOffsetProblem(); !bad.empty()) out.push_back({"loopOffset", bad});
    return out;
}

}  // namespace Kobu::Core::Levels
