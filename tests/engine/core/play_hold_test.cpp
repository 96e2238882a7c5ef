// Holding play: counted holds stop the game's clock and everything on it while real time goes
// on; a hold taken as components start, or released while input is handled, counts for that
// very frame; a hold ends with its owner.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/engine.h"
#include "engine/core/play_hold.h"
#include "engine/core/routine.h"

namespace {

// Counts fixed steps.
class FixedCounter : public engine::EngineService {
public:
    int steps = 0;
    void OnFixedStep(float) override { ++steps; }
};

// Takes a hold on start and keeps it as long as it lives.
class HoldsFromItsStart : public engine::Component {
public:
    engine::PlayHold hold;

protected:
    void OnStart() override { hold.Take(); }
};

// What its updates saw of game time, and two waits of one second: on game time and on real time.
class Watcher : public engine::Component {
public:
    float moved = 0;
    double lastTime = -1;
    bool gameWaitOver = false;
    bool realWaitOver = false;
    engine::PlayHold lateHold;  // taken during an update when asked
    bool holdInUpdate = false;

protected:
    void OnStart() override {
        StartRoutine(WaitGame());
        StartRoutine(WaitReal());
    }
    void OnUpdate() override {
        moved += engine::Time::deltaTime();
        lastTime = engine::Time::time();
        if (holdInUpdate) lateHold.Take();
    }

private:
    engine::Routine WaitGame() {
        co_await engine::WaitSeconds(1.0f);
        gameWaitOver = true;
    }
    engine::Routine WaitReal() {
        co_await engine::WaitSeconds(1.0f, true);
        realWaitOver = true;
    }
};

TEST(PlayHold, CountedHoldsStopTheGameClockWhileRealTimeGoesOn) {
    engine::Engine e;
    FixedCounter fixed;
    e.AddService(&fixed);
    Watcher* w = e.CreateObject("Watcher")->AddComponent<Watcher>();
    e.Frame(0.1f);
    const double before = e.time().time;
    const int stepsBefore = fixed.steps;

    engine::PlayHold menu, dialog;
    menu.Take();
    menu.Take();  // still one hold
    dialog.Take();
    EXPECT_TRUE(engine::PlayHold::Any());
    for (int i = 0; i < 20; ++i) e.Frame(0.1f);
    EXPECT_EQ(e.time().time, before);
    EXPECT_EQ(engine::Time::deltaTime(), 0.0f);
    EXPECT_NEAR(e.time().unscaledTime, 2.1, 1e-5);
    EXPECT_EQ(fixed.steps, stepsBefore) << "no physics step";
    EXPECT_FLOAT_EQ(w->moved, 0.1f);
    EXPECT_FALSE(w->gameWaitOver) << "a wait on game time waits";
    EXPECT_TRUE(w->realWaitOver) << "one on real time does not";
    EXPECT_EQ(engine::Time::timeScale(), 1.0f) << "the time scale is the game's own, untouched";

    menu.Release();
    e.Frame(0.1f);
    EXPECT_EQ(e.time().time, before) << "the dialog still holds play";
    dialog.Release();
    EXPECT_FALSE(engine::PlayHold::Any());
    e.Frame(0.1f);
    EXPECT_NEAR(e.time().time, before + 0.1, 1e-6);
    EXPECT_EQ(fixed.steps, stepsBefore + 5);
    e.RemoveService(&fixed);
}

TEST(PlayHold, AHoldTakenAsComponentsStartHoldsThatFrameAndOneReleasedAtInputLetsItRun) {
    engine::Engine e;
    FixedCounter fixed;
    e.AddService(&fixed);
    auto* holder = e.CreateObject("Menu")->AddComponent<HoldsFromItsStart>();
    Watcher* w = e.CreateObject("Watcher")->AddComponent<Watcher>();
    e.Frame(0.1f);  // the hold is taken while components start, before anything moved
    EXPECT_EQ(w->moved, 0.0f);
    EXPECT_EQ(w->lastTime, 0.0);
    EXPECT_EQ(fixed.steps, 0);

    e.onFrameStart = [&] { holder->hold.Release(); };  // a press, handled with the frame's input
    e.Frame(0.1f);
    e.onFrameStart = nullptr;
    EXPECT_FLOAT_EQ(w->moved, 0.1f) << "the press's own frame moves";
    EXPECT_NEAR(w->lastTime, 0.1, 1e-6);
    EXPECT_EQ(fixed.steps, 5);

    // Taken later in a frame (during its updates), a hold counts from the next frame on.
    w->holdInUpdate = true;
    e.Frame(0.1f);
    EXPECT_FLOAT_EQ(w->moved, 0.2f);
    e.Frame(0.1f);
    EXPECT_FLOAT_EQ(w->moved, 0.2f);
    e.RemoveService(&fixed);
}

TEST(PlayHold, AHoldEndsWithItsOwnerAndNeverReachesAnotherEngine) {
    std::optional<engine::Engine> first(std::in_place);
    engine::Object* menu = first->CreateObject("Menu");
    menu->AddComponent<HoldsFromItsStart>();
    first->Frame(0.1f);
    EXPECT_TRUE(first->playHeld());
    first->Destroy(menu);
    first->Frame(0.1f);  // destroyed at the end of this frame
    first->Frame(0.1f);
    EXPECT_FALSE(first->playHeld());
    EXPECT_NEAR(first->time().time, 0.1, 1e-6);

    engine::PlayHold outlives;
    outlives.Take();
    first.reset();
    engine::Engine second;
    engine::PlayHold other;
    other.Take();
    outlives.Release();  // its engine has gone: nothing happens to this one
    EXPECT_TRUE(second.playHeld());
    other.Release();
    EXPECT_FALSE(second.playHeld());
}

}  // namespace
