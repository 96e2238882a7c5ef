#pragma once
// The juice of a cut: every cut of an object that falls apart into halves ("Good", "Perfect",
// "ReverseGood"; a pressed object bursts on its own) asks the pooled effects controller for a
// spray of drops in the object's colour where the blade goes through,
// so that a level's juice comes from a few pooled effects, however many objects it cuts.
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/visual/vfx_controller.h"

class Tool;

class CutJuice final : public engine::Component {
public:
    // Editor fields.
    engine::Handle<Tool> tool;                                     // the knife whose cuts squirt
    engine::Handle<Kobu::Visual::VFXController> vfxController;     // holds the spray effect
    float height = 0.25f;  // above the cut object's origin, where the drops start

    static void Reflect(engine::TypeBuilder<CutJuice>& t) {
        t.Field("tool", &CutJuice::tool).Field("vfxController", &CutJuice::vfxController).Field("height", &CutJuice::height);
    }

protected:
    void OnStart() override;

private:
    void OnCut(std::string result);
};
