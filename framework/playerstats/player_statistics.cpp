#include "framework/playerstats/player_statistics.h"

#include <optional>

#include "engine/core/log.h"
#include "framework/playerstats/save_util.h"

namespace Kobu::PlayerStats {

PlayerStatistics::Data PlayerStatistics::data;
bool PlayerStatistics::loaded = false;

PlayerStatistics::Data& PlayerStatistics::Loaded() {
    if (!loaded) {
        loaded = true;
        // A damaged entry reads as no record (SaveUtil warns), so it starts a new game too.
        std::optional<Data> stored = SaveUtil::GetObjectValue<Data>("PlayerData");
        if (!stored) {
            engine::Log::Info("NEW GAME STARTED");
            stored = Data{};
        }
        data = *stored;
        SaveData();
    }
    return data;
}

int PlayerStatistics::Level() { return Loaded().level; }

void PlayerStatistics::UpLevel() { SetLevel(Level() + 1); }

void PlayerStatistics::SetLevel(int level) {
    Loaded().level = level;
    SaveData();
}

void PlayerStatistics::SaveData() { SaveUtil::SetObjectValue("PlayerData", data); }

void PlayerStatistics::ResetForTests() {
    loaded = false;
    data = Data{};
}

}  // namespace Kobu::PlayerStats
