// Frame time, scaled time, fixed steps and the frame policy.
#include <gtest/gtest.h>

#include "core_test_support.h"

namespace coretest {
namespace {

// Counts fixed steps and what time read inside them.
class FixedCounter : public engine::EngineService {
public:
    int steps = 0;
    float lastDt = 0;
    float deltaTimeInside = 0;
    // Reads the clock during the step, because deltaTime is back to the frame's value once Frame
    // returns and a test could not see the difference from outside.
    void OnFixedStep(float dt) override {
        ++steps;
        lastDt = dt;
        deltaTimeInside = engine::Time::deltaTime();
    }
};

TEST(TimeTest, ScaledAndUnscaledTimeAdvanceSeparately) {
    engine::Engine e;
    engine::Time::SetTimeScale(0.5f);
    // Eight frames of 0.25 make 2.0 seconds unscaled and 1.0 at half speed. These values are exact
    // in binary, so plain equality works for the deltas.
    for (int i = 0; i < 8; ++i) e.Frame(0.25f);
    EXPECT_EQ(engine::Time::deltaTime(), 0.125f);
    EXPECT_EQ(engine::Time::unscaledDeltaTime(), 0.25f);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 1.0);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 2.0);
    EXPECT_EQ(engine::Time::frameCount(), 8);
    EXPECT_EQ(engine::Time::timeScale(), 0.5f);

    engine::Time::SetTimeScale(-3.0f);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f) << "a negative scale would run time backwards";
    e.Frame(0.25f);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 1.0);
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 2.25);

    // Restored before the negative frame, so that what keeps time still is the treatment of the
    // frame time and not a scale of 0.
    engine::Time::SetTimeScale(1.0f);
    e.Frame(-1.0f);
    EXPECT_DOUBLE_EQ(engine::Time::time(), 1.0) << "a negative frame time counts as zero";
    EXPECT_DOUBLE_EQ(engine::Time::unscaledTime(), 2.25);
}

TEST(TimeTest, FixedStepsComeAtFiftyPerSecondOfGameTime) {
    struct Case {
        int framesPerSecond;
        float timeScale;
        int expectedSteps;
    };
    // Each case runs one real second, so the steps are the scale divided by 0.02, rounded down.
    // 240 fps at scale 0.25 gives 12.5, hence 12 with half a step left over. At 1 fps a single
    // frame has to run all 50 steps.
    const Case cases[] = {
        {60, 1.0f, 50}, {60, 0.5f, 25}, {60, 0.0f, 0},  {60, 2.0f, 100}, {30, 1.0f, 50},  {50, 1.0f, 50},
        {100, 1.0f, 50}, {120, 1.0f, 50}, {144, 1.0f, 50}, {10, 1.0f, 50},  {1, 1.0f, 50}, {240, 0.25f, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.framesPerSecond) + " fps at scale " + std::to_string(c.timeScale));
        engine::Engine e;
        FixedCounter counter;
        e.AddService(&counter);
        engine::Time::SetTimeScale(c.timeScale);
        // A value such as 1/60 has no exact binary form, so the frames add up to only about one
        // second. The step count must come out exact all the same.
        const float dt = 1.0f / static_cast<float>(c.framesPerSecond);
        for (int i = 0; i < c.framesPerSecond; ++i) e.Frame(dt);
        EXPECT_EQ(counter.steps, c.expectedSteps);
        if (c.expectedSteps > 0) {
            EXPECT_EQ(counter.lastDt, 0.02f);
            EXPECT_EQ(counter.deltaTimeInside, 0.02f) << "deltaTime reads the fixed step inside fixed steps";
        }
        EXPECT_NEAR(e.time().fixedTime, 0.02 * c.expectedSteps, 1e-5);
        EXPECT_EQ(engine::Time::deltaTime(), dt * c.timeScale) << "and the frame time outside";
        // The counter is declared after the engine and so is destroyed first; it must be
        // unregistered before that.
        e.RemoveService(&counter);
    }
}

TEST(TimeTest, StepsDoNotDriftOverAMinute) {
    engine::Engine e;
    FixedCounter counter;
    e.AddService(&counter);
    // 3600 frames make one minute and must give 3000 steps. A small error repeated in every frame
    // would add or lose a step over this length.
    for (int i = 0; i < 60 * 60; ++i) e.Frame(1.0f / 60.0f);
    EXPECT_EQ(counter.steps, 50 * 60);
}

TEST(TimeTest, AServiceRemovedIsNoLongerCalled) {
    engine::Engine e;
    FixedCounter counter;
    e.AddService(&counter);
    e.AddService(&counter);  // once only
    // One frame as long as one step, so a service registered twice would count 2 here.
    e.Frame(0.02f);
    EXPECT_EQ(counter.steps, 1);
    e.RemoveService(&counter);
    e.Frame(0.02f);
    EXPECT_EQ(counter.steps, 1);
}

TEST(TimeTest, FramePolicySettersReachTheEngine) {
    engine::Engine e;
    EXPECT_EQ(engine::Application::vSyncCount(), 1);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    engine::Application::SetVSyncCount(0);
    engine::Application::SetTargetFrameRate(30);
    // The setters are static, so reading the values back from this engine shows that they reach
    // the live instance.
    EXPECT_EQ(e.framePolicy().vSyncCount, 0);
    EXPECT_EQ(e.framePolicy().targetFrameRate, 30);
    EXPECT_EQ(engine::Application::vSyncCount(), 0);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_FALSE(e.quitRequested());
    // Quit records a request that the engine's owner can read; the call itself returns and ends
    // nothing.
    engine::Application::Quit();
    EXPECT_TRUE(e.quitRequested());
}

}  // namespace
}  // namespace coretest
