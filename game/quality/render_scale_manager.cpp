#include "game/quality/render_scale_manager.h"

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_quality.h"

void RenderScaleManager::OnCreate() {
    renderScaleLevel = engine::Prefs::GetInt(kStoreKey, 0);
    if (renderScaleLevel == 0) {
        renderScaleLevel = 4;  // nothing stored: the scale stays as it is
    } else if (renderScaleLevel >= 1 && renderScaleLevel <= 3) {
        engine::RenderQuality::SetRenderScale(kScales[renderScaleLevel]);
    } else if (renderScaleLevel != 4) {
        // A stored value no step has (an edited store): start again from the top step.
        renderScaleLevel = 4;
    }
    SetEnabled(false);
    // A fixed frame time (a headless run) measures nothing of the machine: the stored step
    // stands, and is neither changed nor stored again.
    if (!engine::Application::frameTimesMeasured()) return;
    StartRoutine(PauseFor(1.0f));
}

engine::Routine RenderScaleManager::PauseFor(float seconds) {
    co_await engine::WaitSeconds(seconds, true);
    delayEnabled();
}

void RenderScaleManager::delayEnabled() {
    frameCount = 0;
    dt = 0;
    SetEnabled(true);
}

void RenderScaleManager::OnUpdate() {
    frameCount += 1;
    dt += engine::Time::unscaledDeltaTime();
    const float window = 1.0f / updateRate;
    if (dt > window) {
        fps = static_cast<float>(frameCount) / dt;
        dt -= window;
        frameCount = 0;
        if (fps > 59.0f)
            changeScaleLevel(true);
        else if (fps < 44.0f)
            changeScaleLevel(false);
    }
}

void RenderScaleManager::changeScaleLevel(bool ifIncrease) {
    if (ifIncrease) {
        if (renderScaleLevel >= 4) return;
        ++renderScaleLevel;
    } else {
        if (renderScaleLevel <= 1) return;
        --renderScaleLevel;
    }
    engine::Prefs::SetInt(kStoreKey, renderScaleLevel);
    engine::RenderQuality::SetRenderScale(kScales[renderScaleLevel]);
    SetEnabled(false);
    StartRoutine(PauseFor(2.0f));
}
