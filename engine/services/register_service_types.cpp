#include "engine/services/register_service_types.h"

#include "engine/core/reflect.h"
#include "engine/services/ad_card.h"
#include "engine/services/ads_settings.h"
#include "engine/services/consent_dialog_window.h"

namespace engine {

void RegisterServiceTypes() {
    TypeRegistry& r = TypeRegistry::Global();
    r.Asset<AdsSettings>("AdsSettings");
    r.Component<ConsentDialogWindow>("ConsentDialogWindow");
    r.Component<AdCard>("AdCard");
}

}  // namespace engine
