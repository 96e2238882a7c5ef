#pragma once
// The player's progress as the framework's flow controller sees it: the reached level, kept
// under "PlayerData" in the persistent store. It is a separate counter from the one that
// chooses the level template.
//
// The record is loaded at the first use in a process; every change is saved at once.
#include "engine/platform/json_record.h"

namespace Kobu::PlayerStats {

class PlayerStatistics {
public:
    // The stored record.
    struct Data {
        int level = 0;  // zero-based
        static void Describe(engine::RecordFields<Data>& f) { f.Field("level", &Data::level); }
    };

    PlayerStatistics() = delete;

    static int Level();
    // Advances the level by one and saves.
    static void UpLevel();

    // For tests only: forgets the record in memory, so that the next use loads it from the
    // store again as at process start. Game code never calls it.
    static void ResetForTests();

private:
    static void SetLevel(int level);
    static void SaveData();
    // Runs the first-use initialisation when it has not run yet.
    static Data& Loaded();

    static Data data;
    static bool loaded;
};

}  // namespace Kobu::PlayerStats
