#pragma once
// Shows an interstitial advert over the gameplay scene as it starts again for the next attempt
// (a result panel reloads the scene), when the advertising driver's cooldown gate is open and the
// network has one ready. Showing one closes the gate, which starts the next cooldown. The first
// start of the scene in a run never shows one.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class InterstitialBetweenLevels final : public engine::Component {
public:
    // The build's setting, off with --no-ads.
    static bool enabled;
    // Starts of the gameplay scene in this run.
    static int starts;

    static void Reflect(engine::TypeBuilder<InterstitialBetweenLevels>&) {}

protected:
    void OnStart() override;
};
