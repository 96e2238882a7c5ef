#include "engine/core/asset.h"

#include "engine/core/object.h"

namespace engine {
Template::Template() = default;
Template::~Template() = default;
}  // namespace engine
