#pragma once
// The loading screen: fills its progress bar while the advertising network gets adverts ready,
// then loads the gameplay scene (build index 1). Phases: a first advert (bar up to 0.55), both
// adverts (up to 0.85), the scene load (up to 0.95, then 1). The bar creeps by 0.001 a frame
// and shows exactly a phase's cap when the phase ends; the full bar is drawn for one frame
// before the gameplay scene replaces the loading screen. Offline, the advert phases end at once.
//
// Each advert wait is bounded by maxAdWaitSeconds: a network that never fills must not keep the
// player on the loading screen.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

class LoadingScreenLogic final : public engine::Component {
public:
    engine::Handle<engine::Image> _fillImage;
    float maxAdWaitSeconds = 5.0f;

    static void Reflect(engine::TypeBuilder<LoadingScreenLogic>& t) {
        t.Field("_fillImage", &LoadingScreenLogic::_fillImage).Field("maxAdWaitSeconds", &LoadingScreenLogic::maxAdWaitSeconds);
    }

protected:
    void OnStart() override;

private:
    engine::Routine ProgressBar();
    void Creep(float cap);
    void Set(float amount);
    float Fill() const;
};
