#pragma once
// Adapts the render scale (the share of the screen's resolution the scene is drawn at; the
// interface always stays at full resolution) to the measured frame rate, in four steps:
// 0.5, 0.6, 0.75 and 1.0. Once a second it measures: above 59 frames per second it goes one
// step up, below 44 one step down, then pauses 2 seconds. The step reached is stored under
// "renderScaleLevel" and restored on the next start; step 4 (and a fresh install) leave the
// scale the game was started with. It measures real frames: its pauses, like its window, run
// on real time, so it keeps adapting while play is held (the menu over a held track). Only
// measured frame times count: where the host steps a fixed frame time (headless) it restores
// the stored step and measures nothing.
#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

class RenderScaleManager final : public engine::Component {
public:
    static constexpr const char* kStoreKey = "renderScaleLevel";
    // The render scale of each step (index 0 unused).
    static constexpr float kScales[5] = {0, 0.5f, 0.6f, 0.75f, 1.0f};

    int frameCount = 0;
    float dt = 0;
    float fps = 0;
    float updateRate = 1;
    int renderScaleLevel = 4;

    bool measuring() const { return enabled(); }

    static void Reflect(engine::TypeBuilder<RenderScaleManager>& b) {
        b.Method("delayEnabled", &RenderScaleManager::delayEnabled);
    }

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    void delayEnabled();
    void changeScaleLevel(bool ifIncrease);
    engine::Routine PauseFor(float seconds);  // then delayEnabled
};
