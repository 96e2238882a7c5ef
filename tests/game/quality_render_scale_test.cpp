// The adaptive render scale: steps by measured frame rate, pauses, and the stored step.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/prefs.h"
#include "engine/render/render_quality.h"
#include "game/core/register_game_types.h"
#include "game/quality/render_scale_manager.h"

namespace {

class RenderScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterGameTypes();
        engine::Prefs::DeleteAll();
        engine::RenderQuality::SetRenderScale(0.9f);  // the scale the game starts with
    }
    void TearDown() override {
        engine::Prefs::DeleteAll();
        engine::RenderQuality::SetRenderScale(1.0f);
    }
    RenderScaleManager* Make() {
        engine::Object* o = engine.CreateObject("RenderScale");
        return o->AddComponent<RenderScaleManager>();
    }
    // Frames of `dt` seconds for `seconds`.
    void Run(float dt, float seconds) {
        for (float t = 0; t < seconds - 1e-6f; t += dt) engine.Frame(dt);
    }

    engine::Engine engine;
};

TEST_F(RenderScaleTest, TheStoredStepSetsTheScaleOnCreation) {
    struct Case {
        int stored;  // 0: nothing stored
        int level;
        float scale;
    } cases[] = {{0, 4, 0.9f}, {1, 1, 0.5f}, {2, 2, 0.6f}, {3, 3, 0.75f}, {4, 4, 0.9f}, {9, 4, 0.9f}};
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        if (c.stored) engine::Prefs::SetInt("renderScaleLevel", c.stored);
        engine::RenderQuality::SetRenderScale(0.9f);
        RenderScaleManager* m = Make();
        EXPECT_EQ(m->renderScaleLevel, c.level) << "stored " << c.stored;
        EXPECT_FLOAT_EQ(engine::RenderQuality::renderScale(), c.scale) << "stored " << c.stored;
        EXPECT_FALSE(m->measuring()) << "pauses a second first";
    }
}

TEST_F(RenderScaleTest, WithFixedFrameTimesTheStoredStepStandsAndNothingIsMeasured) {
    engine.framePolicy().measuredFrameTimes = false;
    engine::Prefs::SetInt("renderScaleLevel", 2);
    RenderScaleManager* m = Make();
    EXPECT_FLOAT_EQ(engine::RenderQuality::renderScale(), 0.6f) << "the stored step still applies";
    Run(1.0f / 30, 5.0f);
    EXPECT_FALSE(m->measuring());
    EXPECT_EQ(m->renderScaleLevel, 2);
    EXPECT_EQ(engine::Prefs::GetInt("renderScaleLevel", 0), 2);
    EXPECT_FLOAT_EQ(engine::RenderQuality::renderScale(), 0.6f);
}

TEST_F(RenderScaleTest, MeasuresAfterASecondAndStepsByTheRate) {
    struct Case {
        const char* what;
        int startLevel;
        float frameTime;
        int level;      // after the first window
        bool stored;    // a change was stored
    } cases[] = {
        {"61 frames in 1.01 s raises", 3, 1.01f / 61, 4, true},
        {"43.9 per second lowers", 3, 1 / 43.9f, 2, true},
        {"59.1 per second raises", 2, 1 / 59.1f, 3, true},
        {"exactly 50 changes nothing", 3, 1 / 50.0f, 3, false},
        {"at the top with 120 per second", 4, 1 / 120.0f, 4, false},
        {"at the bottom with 20 per second", 1, 1 / 20.0f, 1, false},
    };
    for (const Case& c : cases) {
        engine::Prefs::DeleteAll();
        engine::Prefs::SetInt("renderScaleLevel", c.startLevel);
        RenderScaleManager* m = Make();
        Run(c.frameTime, 1.0f);                    // the first pause
        Run(c.frameTime, 1.0f + 3 * c.frameTime);  // one window
        EXPECT_EQ(m->renderScaleLevel, c.level) << c.what;
        EXPECT_EQ(engine::Prefs::GetInt("renderScaleLevel"), c.stored ? c.level : c.startLevel) << c.what;
        EXPECT_FLOAT_EQ(engine::RenderQuality::renderScale(), c.level == 4 && !c.stored ? engine::RenderQuality::renderScale()
                                                                                          : RenderScaleManager::kScales[c.level])
            << c.what;
        EXPECT_EQ(m->measuring(), !c.stored) << c.what << ": a change pauses, no change keeps measuring";
        engine::Destroy(&m->object());
        engine.Frame(0.01f);
    }
}

TEST_F(RenderScaleTest, AfterAChangeItPausesTwoSecondsAndStartsAnEmptyWindow) {
    RenderScaleManager* m = Make();
    Run(1 / 30.0f, 1.0f);
    Run(1 / 30.0f, 1.05f);  // 30 per second: down to step 3
    ASSERT_EQ(m->renderScaleLevel, 3);
    Run(1 / 30.0f, 1.9f);
    EXPECT_FALSE(m->measuring());
    EXPECT_EQ(m->renderScaleLevel, 3) << "no measurement while paused";
    Run(1 / 30.0f, 0.2f);
    EXPECT_TRUE(m->measuring());
    EXPECT_LE(m->dt, 0.21f) << "the window after the pause starts empty";
    Run(1 / 30.0f, 1.05f);
    EXPECT_EQ(m->renderScaleLevel, 2);
    EXPECT_EQ(engine::Prefs::GetInt("renderScaleLevel"), 2) << "the store follows every change";
}

}  // namespace
