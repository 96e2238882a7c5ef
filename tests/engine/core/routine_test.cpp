// Waiting routines: when they resume, and that they end with their component.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core_test_support.h"
#include "engine/core/log.h"

using engine::Handle;
using engine::Object;
using engine::Routine;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

// Adds the current frame number to a note, as in "r.after@4", so a journal comparison checks when
// a routine resumed as well as the order.
std::string At(const std::string& what) { return what + "@" + std::to_string(engine::Time::frameCount()); }

class Runner : public engine::Component {
public:
    std::string label = "r";
    bool flag = false;
    int guardsFreed = 0;

    // Notes when it is freed, reading its component: freeing it after the component is gone
    // would read freed memory.
    struct Guard {
        Runner* owner;
        ~Guard() {
            ++owner->guardsFreed;
            Note(owner->label + ".freed");
        }
    };

    Routine Seconds(float s, bool unscaled = false) {
        // The guard is a local of the coroutine, so it is destroyed when the body finishes, when
        // an exception leaves it, or when the suspended coroutine is destroyed. The ".freed" note
        // therefore marks the end of the routine in all three cases.
        Guard g{this};
        Note(At(label + ".before"));
        co_await engine::WaitSeconds(s, unscaled);
        Note(At(label + ".after"));
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            co_await engine::WaitFrame();
            Note(At(label + ".frame"));
        }
    }
    Routine Until() {
        Guard g{this};
        co_await engine::WaitUntil([this] { return flag; });
        Note(At(label + ".until"));
    }
    Routine StopsItself() {
        Guard g{this};
        co_await engine::WaitFrame();
        Note(At(label + ".stopping"));
        // The body is still running when this call returns, so the stop takes effect at the next
        // wait, which must not resume. The note after that wait exists to show up in the journal
        // if it does.
        StopAllRoutines();
        co_await engine::WaitFrame();
        Note(At(label + ".after stop"));
    }
    // Waits on a condition that, on its second check, stops every routine of this component.
    Routine UntilStopsAll() {
        Guard g{this};
        co_await engine::WaitUntil([this] {
            // The first check comes when the routine starts and returns false, so the routine
            // suspends. The second comes in the next frame, while the engine is working through
            // its routines. It returns true although the routine has just been stopped, and the
            // body must still not continue.
            if (++conditionChecks < 2) return false;
            StopAllRoutines();
            return true;
        });
        Note(At(label + ".after until"));
    }
    int conditionChecks = 0;
    Routine StartsAnother() {
        co_await engine::WaitFrame();
        // The inner routine runs to its own WaitFrame inside this call, so its first note comes
        // one frame after the ".started" note.
        StartRoutine(Frames(1));
        Note(At(label + ".started"));
    }
    Routine Throws() {
        Guard g{this};
        co_await engine::WaitFrame();
        throw std::runtime_error("boom");
    }

protected:
    void OnUpdate() override {
        if (startInUpdate_) {
            // Cleared before starting, so one request from a test starts one routine and not
            // another in every later update.
            startInUpdate_ = false;
            StartRoutine(Frames(2));
        }
    }

public:
    bool startInUpdate_ = false;
};

class RoutineTest : public EngineTest {
protected:
    Runner* MakeRunner(const std::string& label) {
        auto* r = engine.CreateObject(label)->AddComponent<Runner>();
        // Set before any routine starts, because the notes read the label at the moment they are
        // written.
        r->label = label;
        return r;
    }
};

// One eighth is exact in binary, so frame times add up without rounding: two frames make exactly
// 0.25 and four make exactly 0.5. The frame numbers expected below rely on this.
constexpr float kEighth = 0.125f;

// Each case needs a fresh clock, so each makes its own engine.
TEST(RoutineClockTest, WaitSecondsUsesScaledOrUnscaledTime) {
    struct Case {
        const char* name;
        float timeScale;
        bool unscaled;
        int resumesAtFrame;
    };
    // The wait is 0.5 seconds. At full speed a frame adds 0.125, so it ends in frame 4; at half
    // speed a frame adds 0.0625, so it takes 8. An unscaled wait ignores the scale and ends in
    // frame 4 even when the scale is 0.
    const Case cases[] = {
        {"scaled", 1.0f, false, 4},
        {"half speed", 0.5f, false, 8},
        {"unscaled at half speed", 0.5f, true, 4},
        {"unscaled while frozen", 0.0f, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        // The journal is shared and outlives the engine, so notes from an earlier case or test
        // must be dropped first.
        Journal().clear();
        engine::Time::SetTimeScale(c.timeScale);
        Runner* r = e.CreateObject("r")->AddComponent<Runner>();
        r->StartRoutine(r->Seconds(0.5f, c.unscaled));
        EXPECT_EQ(TakeJournal(), (Lines{"r.before@0"})) << "runs at once up to its first wait";
        // Twelve frames go past the slowest case, which ends in frame 8, so a routine that resumed
        // twice would leave an extra note.
        for (int i = 0; i < 12; ++i) e.Frame(kEighth);
        EXPECT_EQ(TakeJournal(), (Lines{"r.after@" + std::to_string(c.resumesAtFrame), "r.freed"}));
        EXPECT_EQ(e.routineCount(), 0u);
    }
}

TEST_F(RoutineTest, FrozenGameTimeHoldsAScaledWait) {
    engine::Time::SetTimeScale(0.0f);
    Runner* r = MakeRunner("r");
    r->StartRoutine(r->Seconds(0.1f));
    TakeJournal();
    Frames(50);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(engine.routineCount(), 1u);
}

TEST_F(RoutineTest, WaitFrameResumesInTheNextFrameNotTheSameOne) {
    Runner* before = MakeRunner("before");
    before->StartRoutine(before->Frames(3));
    Runner* inUpdate = MakeRunner("inUpdate");
    engine.Frame(kEighth);
    engine.Frame(kEighth);
    // Set after frame 2, so OnUpdate starts the routine in the middle of frame 3. Its first note
    // must then come in frame 4, not in frame 3.
    inUpdate->startInUpdate_ = true;
    engine.Frame(kEighth);
    engine.Frame(kEighth);
    engine.Frame(kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"before.frame@1", "before.frame@2", "before.frame@3", "inUpdate.frame@4",
                                    "inUpdate.frame@5"}));
}

TEST_F(RoutineTest, WaitUntilResumesInTheFirstRoutinePhaseThatSeesTheConditionTrue) {
    Runner* r = MakeRunner("r");
    r->StartRoutine(r->Until());
    Frames(3, kEighth);
    EXPECT_TRUE(TakeJournal().empty());
    // Set between frames 3 and 4, so frame 4 is the first that can see it.
    r->flag = true;
    Frames(2, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"r.until@4", "r.freed"}));

    // A condition that already holds does not wait at all.
    r->StartRoutine(r->Until());
    // No frame runs after StartRoutine here: the condition is checked during the start, the body
    // finishes at once, and the frame number is still 5.
    EXPECT_EQ(TakeJournal(), (Lines{"r.until@5", "r.freed"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineEndsWithItsComponent) {
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, Runner&)> destroy;
    };
    const Case cases[] = {
        {"component", [](engine::Engine& e, Runner& r) { e.Destroy(&r); }},
        {"object", [](engine::Engine& e, Runner& r) { e.Destroy(&r.object()); }},
        {"parent", [](engine::Engine& e, Runner& r) { e.Destroy(r.object().parent()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = engine.CreateObject("P");
        const Handle<Object> hParent(parent);
        auto* r = engine.CreateObject("R", &parent->transform())->AddComponent<Runner>();
        // One routine waits on time and the other on a condition, so both kinds of wait are
        // suspended when the component goes.
        r->StartRoutine(r->Seconds(10.0f));
        r->StartRoutine(r->Until());
        engine.Frame(kEighth);
        TakeJournal();
        c.destroy(engine, *r);
        engine.Frame(kEighth);
        // The guard reads its component's label, so two correct notes mean that both routines were
        // freed before the component's memory was.
        EXPECT_EQ(TakeJournal(), (Lines{"r.freed", "r.freed"})) << "freed while the component still exists";
        EXPECT_EQ(engine.routineCount(), 0u);
        // 100 frames are 12.5 seconds, longer than the 10 second wait, so a routine left behind
        // would have come due by now.
        Frames(100, kEighth);
        EXPECT_TRUE(TakeJournal().empty());
        engine.Destroy(hParent.get());  // null if the case destroyed it
        engine.Frame(kEighth);
    }
}

TEST_F(RoutineTest, StopAllRoutinesEndsOnlyThisComponentsRoutines) {
    Runner* a = MakeRunner("a");
    Runner* b = MakeRunner("b");
    a->StartRoutine(a->Seconds(0.25f));
    a->StartRoutine(a->Until());
    b->StartRoutine(b->Seconds(0.25f));
    TakeJournal();
    a->StopAllRoutines();
    // Checked without running a frame: routines that are suspended are freed inside the
    // StopAllRoutines call itself.
    EXPECT_EQ(a->guardsFreed, 2);
    EXPECT_EQ(TakeJournal(), (Lines{"a.freed", "a.freed"}));
    // Makes the stopped condition true, so that the routine would leave a note if it were still
    // being checked. The timed wait of the other component ends in frame 2, as 0.25 / 0.125 = 2.
    a->flag = true;
    Frames(4, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"b.after@2", "b.freed"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideARoutine) {
    Runner* r = MakeRunner("r");
    r->StartRoutine(r->StopsItself());
    // Started second, so in frame 1 it comes after the routine that stops everything. It is
    // stopped before its first resume, which is why the journal has no "r.frame" line.
    r->StartRoutine(r->Frames(5));
    Frames(4, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"r.stopping@1", "r.freed"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesFromInsideAWaitCondition) {
    Runner* other = MakeRunner("other");
    Runner* r = MakeRunner("r");
    // The starting order matters. In frame 1 the first routine resumes, then the condition stops
    // both routines of r, and the last one, which belongs to the other component, must still get
    // its turn. This checks that stopping routines in the middle of the pass neither skips nor
    // repeats the rest.
    other->StartRoutine(other->Frames(2));
    r->StartRoutine(r->UntilStopsAll());
    r->StartRoutine(r->Frames(2));
    other->StartRoutine(other->Frames(1));
    Frames(3, kEighth);
    // There is one "r.freed" for two stopped routines because Frames has no guard.
    EXPECT_EQ(TakeJournal(), (Lines{"other.frame@1", "r.freed", "other.frame@1", "other.frame@2"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, ARoutineStartedByARoutineRunsToItsFirstWaitAtOnce) {
    Runner* r = MakeRunner("r");
    r->StartRoutine(r->StartsAnother());
    Frames(3, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"r.started@1", "r.frame@2"}));
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineWithAnError) {
    Runner* r = MakeRunner("r");
    engine::LogCapture log;
    r->StartRoutine(r->Throws());
    // The exception is thrown in frame 1 and must not escape from Frame. The second frame would
    // show an attempt to resume the finished routine.
    Frames(2, kEighth);
    EXPECT_TRUE(log.Contains("routine stopped by an exception: boom"));
    // Unwinding destroys the guard once; cleaning up the routine afterwards must not do it again.
    EXPECT_EQ(r->guardsFreed, 1);
    EXPECT_EQ(engine.routineCount(), 0u);
}

TEST(RoutineClockTest, RoutinesStillWaitingWhenTheEngineGoesAreFreed) {
    // Declared outside the engine's scope because a component's destructor writes to it while the
    // engine is being destroyed.
    int freed = 0;
    Journal().clear();
    {
        engine::Engine e;
        Runner* r = e.CreateObject("r")->AddComponent<Runner>();
        r->StartRoutine(r->Seconds(100.0f));
        r->StartRoutine(r->Until());
        e.Frame(kEighth);
        EXPECT_EQ(e.routineCount(), 2u);
        // Stopped, and the engine goes before a frame could tidy up after it.
        Runner* stopped = e.CreateObject("s")->AddComponent<Runner>();
        stopped->label = "s";
        stopped->StartRoutine(stopped->Seconds(100.0f));
        stopped->StopAllRoutines();
        // Drops the notes so far, including "s.freed" from the stop, so that the final journal
        // holds just what the engine's destruction causes.
        TakeJournal();
        struct Count : engine::Component {
            int* n;
            explicit Count(int* p) : n(p) {}
            ~Count() override { *n = 1; }
        };
        r->object().AddComponent<Count>(&freed);
    }
    EXPECT_EQ(freed, 1);
    // A third line, "s.freed", would mean that the stopped routine was freed a second time.
    EXPECT_EQ(TakeJournal(), (Lines{"r.freed", "r.freed"}));
}

}  // namespace
}  // namespace coretest
