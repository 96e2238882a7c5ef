/*
 * Reads the current engine's time state. deltaTime gives the fixed step inside a fixed step and
 * the frame's delta elsewhere, so the same code suits both; SetTimeScale stores a negative scale
 * as 0.
 */
#include "engine/core/engine.h"

namespace engine {

namespace Time {
float deltaTime() {
    const TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
double time() { return Engine::Current().time().time; }
double unscaledTime() { return Engine::Current().time().unscaledTime; }
float timeScale() { return Engine::Current().time().timeScale; }
void SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
int64_t frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time


}  // namespace engine
