#pragma once
// The scene's marker for the analytics service: it has no fields and does nothing. The service
// itself is installed by the host (engine/services/analytics_service.h).
#include "engine/core/component.h"
#include "engine/core/reflect.h"

namespace Kobu::Analytics {

class Analytics final : public engine::Component {
public:
    static void Reflect(engine::TypeBuilder<Analytics>&) {}
};

}  // namespace Kobu::Analytics
