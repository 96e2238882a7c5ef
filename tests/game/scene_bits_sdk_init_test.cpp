// Start-up of the tween library: the component applies its three settings on creation.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/tween/tween_settings.h"
#include "game/quality/sdk_init.h"

TEST(SdkStartUp, AppliesRecycleSafeModeAndDefaultLoggingOnCreation) {
    engine::Engine engine;
    engine::tween::Init({.recycle = false, .safeMode = false, .log = engine::LogBehaviour::Verbose});

    engine::Object* o = engine.CreateObject("SDKInit");
    o->SetActive(false);
    o->AddComponent<SDKInit>();
    EXPECT_FALSE(engine::tween::Settings().recycle) << "nothing happens before the creation";

    o->SetActive(true);
    const engine::TweenSettings& s = engine::tween::Settings();
    EXPECT_TRUE(s.recycle);
    EXPECT_TRUE(s.safeMode);
    EXPECT_EQ(s.log, engine::LogBehaviour::Default);

    // Settings made later (by a test, say) are not overwritten by later frames.
    engine::tween::Init({.recycle = true, .safeMode = false, .log = engine::LogBehaviour::ErrorsOnly});
    engine.Frame(0.02f);
    EXPECT_FALSE(engine::tween::Settings().safeMode);
    engine::tween::Init({});
}
