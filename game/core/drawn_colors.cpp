#include "game/core/drawn_colors.h"

#include "game/core/_game_manager.h"
#include "game/core/color_blind_palette.h"
#include "game/core/game_config.h"
#include "game/core/object_colors.h"
#include "game/core/object_colors_container.h"
#include "game/core/player_settings.h"

namespace DrawnColors {
namespace {
const ObjectColorsContainer* PublishedTables() {
    const GameConfig* config = _GameManager::GameConfig();
    return config ? config->objectColorAsset.get() : nullptr;
}

// The palette's slot for `rule`, or -1.
int PaletteSlot(const ObjectColorsContainer& tables, engine::Color32 rule) {
    const ColorBlindPalette* palette = tables.colorBlindPalette.get();
    if (!palette) return -1;
    const std::string name = NameOf(tables, rule);
    if (name.empty()) return -1;
    for (size_t i = 0; i < palette->colorNames.size(); ++i)
        if (palette->colorNames[i] == name) return static_cast<int>(i);
    return -1;
}
}  // namespace

std::string NameOf(const ObjectColorsContainer& tables, engine::Color32 rule) {
    for (const auto& table : tables.objectColorsAsset) {
        if (!table) continue;
        for (size_t i = 0; i < table->colors.size() && i < table->colorNames.size(); ++i)
            if (table->colors[i] == rule) return table->colorNames[i];
    }
    return {};
}

engine::Color32 Drawn(const ObjectColorsContainer* tables, engine::Color32 rule, bool colorBlindMode) {
    if (!colorBlindMode || !tables) return rule;
    const int slot = PaletteSlot(*tables, rule);
    const ColorBlindPalette* palette = tables->colorBlindPalette.get();
    if (slot < 0 || static_cast<size_t>(slot) >= palette->colors.size()) return rule;
    return palette->colors[static_cast<size_t>(slot)];
}

engine::Color32 Drawn(engine::Color32 rule) { return Drawn(PublishedTables(), rule, PlayerSettings::ColorBlindMode()); }

engine::Color Display(engine::Color32 rule) { return engine::ToColor(Drawn(rule)); }

const engine::Sprite* Symbol(const ObjectColorsContainer* tables, engine::Color32 rule) {
    if (!tables) return nullptr;
    const int slot = PaletteSlot(*tables, rule);
    const ColorBlindPalette* palette = tables->colorBlindPalette.get();
    if (slot < 0 || static_cast<size_t>(slot) >= palette->symbols.size()) return nullptr;
    return palette->symbols[static_cast<size_t>(slot)].get();
}

}  // namespace DrawnColors
