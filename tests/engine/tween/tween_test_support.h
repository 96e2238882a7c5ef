#pragma once
// A fixture that owns an engine and its tween system, with default tween settings, and helpers
// to run frames.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/ease.h"
#include "engine/tween/sequence.h"
#include "engine/tween/transform_tweens.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_settings.h"
#include "engine/tween/tween_system.h"
#include "engine/tween/value_tweens.h"

namespace tweentest {

class TweenTest : public ::testing::Test {
protected:
    TweenTest() { engine::tween::Init({}); }
    ~TweenTest() override { engine::tween::Init({}); }

    // Runs frames of dt until `seconds` have passed (counted in frames, so 0.25 s at 0.1 is 3).
    void Run(float seconds, float dt) {
        const int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) engine.Frame(dt);
    }
    void Frames(int count, float dt) {
        for (int i = 0; i < count; ++i) engine.Frame(dt);
    }
    engine::Transform& NewTransform(const char* name = "Object") { return engine.CreateObject(name)->transform(); }

    engine::Engine engine;
    engine::TweenSystem tweens;  // after the engine: destroyed before it
};

// A float tweened from 0 to `to` with a linear ease, read back through `value`.
inline engine::Tween LinearFloat(float& value, float to, float duration) {
    return engine::tween::To([&value] { return value; }, [&value](float v) { value = v; }, to, duration)
        .SetEase(engine::Ease::Linear);
}

}  // namespace tweentest
