#include "game/core/bootstrap_check.h"

#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/core/level_container.h"

std::vector<std::string> CheckBootstrap(const engine::Template& scene, const std::string& sceneFile) {
    std::vector<std::string> out;
    if (!scene.root) return out;
    std::vector<_GameManager*> managers;
    scene.root->GetComponentsInChildren(managers, true);
    for (const _GameManager* gm : managers) {
        const std::string at = sceneFile + ": /" + gm->object().name + ": ";
        if (!gm->SpawnLevel) {
            const engine::Object* holder = gm->testLevel.get();
            const engine::Object* first = holder ? holder->child(0) : nullptr;
            if (!holder)
                out.push_back(at + "testLevel is not set, and SpawnLevel is false: no level would be played");
            else if (!first || !first->GetComponent<Level>())
                out.push_back(at + "the first child of testLevel carries no Level: no level would be played");
        }
        const GameConfig* config = gm->gameConfig.get();
        if (!config) {
            // Everything else hangs off the configuration: one error, not one per missing part.
            out.push_back(at + "gameConfig is not set");
            continue;
        }
        if (!gm->SpawnLevel) continue;
        const LevelContainer* container = config->levelContainerAsset.get();
        if (!container) {
            out.push_back(at + config->path + ": levelContainerAsset is not set: no level would be played");
            continue;
        }
        if (container->levels.empty())
            out.push_back(at + container->path + ": levels: the level container holds no level template");
        for (size_t i = 0; i < container->levels.size(); ++i) {
            const engine::Template* t = container->levels[i].get();
            if (!t || !t->root)
                out.push_back(at + container->path + ": levels[" + std::to_string(i) + "]: not set");
            else if (!t->root->GetComponent<Level>())
                out.push_back(at + container->path + ": levels[" + std::to_string(i) + "]: " + t->path +
                              " carries no Level on its root");
        }
    }
    return out;
}

std::vector<std::string> CheckBuildScenes(const std::vector<engine::SceneEntry>& scenes, const std::string& buildFile) {
    for (const engine::SceneEntry& s : scenes)
        if (s.name == kGameplayScene) return {};
    return {buildFile + ": scenes: no scene named \"" + std::string(kGameplayScene) +
            "\": the game loads it by that name to play every level after the first"};
}
