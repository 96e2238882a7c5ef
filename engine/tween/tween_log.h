#pragma once
// The tween library's log lines, filtered by the log behaviour of its settings. Internal.
#include <string_view>

#include "engine/core/log.h"

namespace engine::TweenLog {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
}  // namespace engine::TweenLog
