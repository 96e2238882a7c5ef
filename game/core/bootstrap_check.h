#pragma once
// The start-up check of a scene's bootstrap: what each _GameManager needs before a level can be
// played (a configuration, a level container with level templates whose roots carry a Level, or
// a test level when it plays that instead). The game refuses to start with any of these broken,
// and `levels lint` reports them, each as "scene file: /Object: what is wrong".
#include <string>
#include <vector>

#include "engine/core/asset.h"

std::vector<std::string> CheckBootstrap(const engine::Template& scene, const std::string& sceneFile);
