#include "engine/services/ads_service.h"

namespace engine {

namespace {
AdsService* g_current = nullptr;
}

const char* ConsentDialogStateName(ConsentDialogState state) {
    switch (state) {
        case ConsentDialogState::Unknown: return "unknown";
        case ConsentDialogState::Applies: return "applies";
        case ConsentDialogState::DoesNotApply: return "does-not-apply";
    }
    return "unknown";
}

bool ParseConsentDialogState(const std::string& name, ConsentDialogState& out) {
    for (ConsentDialogState s : {ConsentDialogState::Unknown, ConsentDialogState::Applies, ConsentDialogState::DoesNotApply}) {
        if (name == ConsentDialogStateName(s)) {
            out = s;
            return true;
        }
    }
    return false;
}

AdsService* AdsService::Current() { return g_current; }
void AdsService::SetCurrent(AdsService* service) { g_current = service; }

}  // namespace engine
