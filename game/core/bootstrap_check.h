#pragma once
// The start-up check of a scene's bootstrap: what each _GameManager needs before a level can be
// played (a configuration, a level container with level templates whose roots carry a Level, or
// a test level when it plays that instead). The game refuses to start with any of these broken,
// and `levels lint` reports them, each as "scene file: /Object: what is wrong".
#include <string>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/engine.h"

// The scene the game loads by name to play a level (after a win, a loss, a retry).
inline constexpr const char* kGameplayScene = "Gameplay";

std::vector<std::string> CheckBootstrap(const engine::Template& scene, const std::string& sceneFile);

// The build list holds every scene the game loads by name, each as "build file: scenes: what
// is wrong".
std::vector<std::string> CheckBuildScenes(const std::vector<engine::SceneEntry>& scenes, const std::string& buildFile);
