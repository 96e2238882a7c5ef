#include "game/cutting/bg_gradient.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "game/core/_game_manager.h"
#include "game/core/bg_gradient_colors.h"
#include "game/core/game_config.h"
#include "game/core/level.h"
#include "game/core/object_colors_container.h"

void BGGradient::OnStart() {
    const GameConfig* config = _GameManager::GameConfig();
    const ObjectColorsContainer* colours = config ? config->objectColorAsset.get() : nullptr;
    bgGradientColors = colours ? colours->BGGradientColors.get() : nullptr;
    const Level* level = _GameManager::level();
    gradientIndex = level ? level->gradientNumber : 0;
    meshRenderer = object().GetComponent<engine::MeshRenderer>();

    if (!bgGradientColors) {
        engine::Log::Error("BGGradient " + object().Path() +
                           ": no GameConfig.objectColorAsset.BGGradientColors is published; the backdrop keeps its colours");
        return;
    }
    if (!level) {
        engine::Log::Error("BGGradient " + object().Path() + ": no Level is published; the backdrop keeps its colours");
        return;
    }
    Colorize();
}

void BGGradient::Colorize() {
    const BGGradientColors& tables = *bgGradientColors;
    const auto inRange = [this](size_t size) { return gradientIndex >= 0 && static_cast<size_t>(gradientIndex) < size; };
    if (!inRange(tables.topColors.size()) || !inRange(tables.bottomColors.size())) {
        engine::Log::Error("BGGradient " + object().Path() + ": gradientNumber " + std::to_string(gradientIndex) +
                           " is not an index of both gradient tables (" + std::to_string(tables.topColors.size()) +
                           " top, " + std::to_string(tables.bottomColors.size()) +
                           " bottom colours); the backdrop keeps its colours");
        return;
    }
    engine::MeshRenderer* renderer = meshRenderer.get();
    engine::Material* material = renderer ? renderer->material() : nullptr;
    if (!material) {
        engine::Log::Error("BGGradient " + object().Path() + ": needs a MeshRenderer with a material on the same object");
        return;
    }
    const size_t i = static_cast<size_t>(gradientIndex);
    material->SetColor("_TopColor", engine::ToColor(tables.topColors[i]));
    material->SetColor("_BottomColor", engine::ToColor(tables.bottomColors[i]));
}
