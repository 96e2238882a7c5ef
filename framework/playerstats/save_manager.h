#pragma once
// A marker component of the progress module: scenes may carry it, it does nothing itself.
// The progress record is loaded and saved by PlayerStatistics.
#include "engine/core/component.h"

namespace Kobu::PlayerStats {

class SaveManager final : public engine::Component {};

}  // namespace Kobu::PlayerStats
