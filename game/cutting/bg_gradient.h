#pragma once
// Colours the backdrop with the level's gradient pair. The backdrop's shader has two colour
// properties, "_TopColor" and "_BottomColor"; they are set once, on start, on the renderer's
// own material instance, so the shared material asset keeps its colours.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/render/mesh_renderer.h"

class BGGradientColors;

class BGGradient final : public engine::Component {
protected:
    void OnStart() override;

private:
    void Colorize();

    const BGGradientColors* bgGradientColors = nullptr;  // the configuration's gradient tables
    int gradientIndex = 0;                               // the level's Level.gradientNumber
    engine::Handle<engine::MeshRenderer> meshRenderer;   // on this object
};
