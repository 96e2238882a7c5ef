#pragma once
// The framework's level set-up: clears what registered clearables placed in the level, resets
// the registered resetables, then builds (the game's own level is built by the bootstrap and the
// spawner, so that step only reports). The two registries are process-wide and survive scene
// loads until their members remove themselves.
#include <vector>

#include "engine/core/reflect.h"
#include "framework/levels/levels_setting.h"
#include "framework/singleton/behaviour_singleton.h"

class IClearable {
public:
    virtual ~IClearable() = default;
    virtual void Clear() = 0;
};

class IResetable {
public:
    virtual ~IResetable() = default;
    virtual void ResetObj() = 0;
};

class LevelController final : public Kobu::BehaviourSingleton<LevelController> {
public:
    static void AddClearable(IClearable* clearable);
    static void AddResetable(IResetable* resetable);
    static void RemoveClearable(IClearable* clearable);
    static void RemoveResetable(IResetable* resetable);

    void SetUpLevel(const Kobu::Core::Levels::LevelsSetting* levelSettings);
    void ClearLvl();
    void ResetObjects();
    void BuildLevel(const Kobu::Core::Levels::LevelsSetting* levelSettings);

    static void Reflect(engine::TypeBuilder<LevelController>&) {}

private:
    // Sets without duplicates, in the order members were first added.
    static std::vector<IClearable*> clearables;
    static std::vector<IResetable*> resetables;
};
