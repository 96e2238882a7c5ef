#pragma once
// What the rule colours look like. The rules compare the colour tables' own 8-bit colours
// (knife, lines, objects); everything that draws one of them asks here how to draw it, so that
// the colour-blind-safe mode changes what is drawn and never what is compared.
#include <string>

#include "engine/core/math.h"

namespace engine {
class Sprite;
}

class ObjectColorsContainer;

namespace DrawnColors {

// The name of a rule colour: the first colour table entry with exactly this colour; empty
// when no table has it (the knife before its first line).
std::string NameOf(const ObjectColorsContainer& tables, engine::Color32 rule);

// The colour to draw for `rule`: itself, or in the colour-blind-safe mode the palette's colour
// of the same name (itself when the palette has no such name or there is no palette).
engine::Color32 Drawn(const ObjectColorsContainer* tables, engine::Color32 rule, bool colorBlindMode);
// The same for the running game: its published tables and the stored mode.
engine::Color32 Drawn(engine::Color32 rule);
engine::Color Display(engine::Color32 rule);

// The symbol that marks `rule` in the colour-blind-safe mode; null without one.
const engine::Sprite* Symbol(const ObjectColorsContainer* tables, engine::Color32 rule);

}  // namespace DrawnColors
