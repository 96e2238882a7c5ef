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
    if (loopOffset < 0 || loopOffset >= n)
        return fail("loopOffset " + std::to_string(loopOffset) + " is outside the list of " + std::to_string(n) +
                    " levels, so level " + std::to_string(level) + " has no setting");
    return _levels[loopOffset + (level - n) % (n - loopOffset)].get();
}

}  // namespace Kobu::Core::Levels
