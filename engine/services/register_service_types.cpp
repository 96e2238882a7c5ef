#include "engine/services/register_service_types.h"

#include "engine/core/reflect.h"
#include "engine/services/ads_settings.h"

namespace engine {

void RegisterServiceTypes() { TypeRegistry::Global().Asset<AdsSettings>("AdsSettings"); }

}  // namespace engine
