#include "game/core/level_controller.h"

#include <algorithm>

#include "engine/core/log.h"

std::vector<IClearable*> LevelController::clearables;
std::vector<IResetable*> LevelController::resetables;

namespace {
template <class T>
void AddOnce(std::vector<T*>& set, T* item) {
    if (item && std::find(set.begin(), set.end(), item) == set.end()) set.push_back(item);
}
template <class T>
void RemoveFrom(std::vector<T*>& set, T* item) {
    set.erase(std::remove(set.begin(), set.end(), item), set.end());
}
}  // namespace

void LevelController::AddClearable(IClearable* clearable) { AddOnce(clearables, clearable); }
void LevelController::AddResetable(IResetable* resetable) { AddOnce(resetables, resetable); }
void LevelController::RemoveClearable(IClearable* clearable) { RemoveFrom(clearables, clearable); }
void LevelController::RemoveResetable(IResetable* resetable) { RemoveFrom(resetables, resetable); }

void LevelController::SetUpLevel(const Kobu::Core::Levels::LevelsSetting* levelSettings) {
    ClearLvl();
    ResetObjects();
    BuildLevel(levelSettings);
    engine::Log::Info("Lvl Setup finished");
}

void LevelController::ClearLvl() {
    // A copy: members must not change the registry while they are cleared, and this keeps a
    // misbehaving one from invalidating the walk.
    const std::vector<IClearable*> members = clearables;
    for (IClearable* c : members) c->Clear();
    engine::Log::Info("Lvl cleared");
}

void LevelController::ResetObjects() {
    const std::vector<IResetable*> members = resetables;
    for (IResetable* r : members) r->ResetObj();
    engine::Log::Info("Lvl objects reset");
}

void LevelController::BuildLevel(const Kobu::Core::Levels::LevelsSetting*) { engine::Log::Info("Lvl built"); }
