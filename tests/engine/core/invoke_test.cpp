// Timed calls: registered methods run after some seconds of game time.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/core/log.h"

using engine::Handle;
using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

// Each note carries the frame number, so the journal shows in which frame a call ran as well as in
// what order.
class Timer : public engine::Component {
public:
    std::string label = "timer";
    bool repeat = false;

    void Ping() {
        Note(label + ".Ping@" + std::to_string(engine::Time::frameCount()));
        // Schedules itself again from inside its own call, already due. If such a call ran in the
        // same pass, the frame would never end.
        if (repeat) Invoke("Ping", 0.0f);
    }
    void Pong() { Note(label + ".Pong@" + std::to_string(engine::Time::frameCount())); }

    // These strings are the names that Invoke accepts, and they have to match exactly.
    static void Reflect(engine::TypeBuilder<Timer>& b) { b.Method("Ping", &Timer::Ping).Method("Pong", &Timer::Pong); }
};

class InvokeTest : public EngineTest {
protected:
    // Registers the type before any timer exists, so its methods can be found by name.
    InvokeTest() { engine::TypeRegistry::Global().Component<Timer>("CoreTest.Timer"); }
    Timer* MakeTimer(const std::string& label) {
        auto* t = engine.CreateObject(label)->AddComponent<Timer>();
        t->label = label;
        return t;
    }
};

// Frame lengths are powers of two so that game time adds up exactly.
constexpr float kEighth = 0.125f;

TEST_F(InvokeTest, RunsOnceAfterTheGivenSecondsOfGameTime) {
    Timer* t = MakeTimer("t");
    t->Invoke("Ping", 0.5f);
    EXPECT_TRUE(t->IsInvoking("Ping"));
    // Three frames make 0.375 s, short of 0.5 s. The fourth reaches exactly 0.5 s, hence "Ping@4",
    // and the two after it show that the call does not repeat.
    Frames(3, kEighth);
    EXPECT_TRUE(TakeJournal().empty());
    Frames(3, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"t.Ping@4"}));
    EXPECT_FALSE(t->IsInvoking("Ping"));
    EXPECT_EQ(engine.pendingInvokeCount(), 0u);
}

// One long frame makes all five calls due at once. Sorted by delay they are 0, 0.25, 0.25, 0.5 and
// 0.75 s. The two at 0.25 s keep the order in which they were made, so b's Ping precedes its Pong.
TEST_F(InvokeTest, DueCallsRunInDueOrderThenInTheOrderTheyWereMade) {
    Timer* a = MakeTimer("a");
    Timer* b = MakeTimer("b");
    a->Invoke("Pong", 0.75f);
    b->Invoke("Ping", 0.25f);
    a->Invoke("Ping", 0.5f);
    b->Invoke("Pong", 0.25f);
    a->Invoke("Ping", 0.0f);
    engine.Frame(1.0f);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Ping@1", "b.Ping@1", "b.Pong@1", "a.Ping@1", "a.Pong@1"}));
}

TEST_F(InvokeTest, CallsMadeWhileCallsRunWaitForTheNextFrame) {
    Timer* t = MakeTimer("t");
    t->repeat = true;
    t->Invoke("Ping", 0.0f);
    Frames(3, kEighth);
    // One call per frame: each waits for the frame after the one that scheduled it, even with a
    // delay of zero.
    EXPECT_EQ(TakeJournal(), (Lines{"t.Ping@1", "t.Ping@2", "t.Ping@3"}));
}

TEST_F(InvokeTest, CancelByNameOrAll) {
    Timer* t = MakeTimer("t");
    Timer* other = MakeTimer("other");
    t->Invoke("Ping", 0.25f);
    t->Invoke("Pong", 0.25f);
    other->Invoke("Ping", 0.25f);

    // Affects this one name on this one component. The other timer's Ping stays scheduled.
    t->CancelInvoke("Ping");
    EXPECT_FALSE(t->IsInvoking("Ping"));
    EXPECT_TRUE(t->IsInvoking("Pong"));
    engine.Frame(0.5f);
    EXPECT_EQ(TakeJournal(), (Lines{"t.Pong@1", "other.Ping@1"}));

    t->Invoke("Ping", 0.25f);
    t->Invoke("Pong", 0.25f);
    other->Invoke("Pong", 0.25f);
    // Without a name it drops everything this component has pending, but still nothing of the
    // other timer.
    t->CancelInvoke();
    EXPECT_FALSE(t->IsInvoking("Ping"));
    EXPECT_FALSE(t->IsInvoking("Pong"));
    EXPECT_TRUE(other->IsInvoking("Pong"));
    engine.Frame(0.5f);
    EXPECT_EQ(TakeJournal(), (Lines{"other.Pong@2"}));
}

TEST_F(InvokeTest, UnknownNamesAreLoggedAndNothingIsScheduled) {
    Timer* t = MakeTimer("t");
    auto* unregistered = engine.CreateObject("U")->AddComponent<Unregistered>();
    struct Case {
        engine::Component* target;
        const char* method;
    };
    // The cases are a name that does not exist, an empty one, one that differs only in case, and a
    // component whose type is not registered at all.
    for (const Case& c : {Case{t, "Nope"}, Case{t, ""}, Case{t, "ping"}, Case{unregistered, "Ping"}}) {
        SCOPED_TRACE(c.method);
        // A new capture for each case, so that exactly one line is expected every time.
        engine::LogCapture log;
        c.target->Invoke(c.method, 0.0f);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
        EXPECT_NE(log.Lines()[0].text.find(std::string("no method ") + c.method), std::string::npos)
            << log.Lines()[0].text;
    }
    EXPECT_EQ(engine.pendingInvokeCount(), 0u);
    engine.Frame(1.0f);
    EXPECT_TRUE(TakeJournal().empty());
}

// Whether the component, its object or its parent is destroyed, a call due before the frame ends
// still runs, and a later one is dropped.
TEST_F(InvokeTest, DestroyedComponentsPendingCallsNeverRun) {
    struct Case {
        const char* name;
        std::function<void(engine::Engine&, Timer&)> destroy;
    };
    const Case cases[] = {
        {"component", [](engine::Engine& e, Timer& t) { e.Destroy(&t); }},
        {"object", [](engine::Engine& e, Timer& t) { e.Destroy(&t.object()); }},
        {"parent", [](engine::Engine& e, Timer& t) { e.Destroy(t.object().parent()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = engine.CreateObject("P");
        // The "parent" case destroys this object, so the cleanup at the end must not rely on the
        // raw pointer.
        const Handle<Object> hParent(parent);
        auto* t = engine.CreateObject("T", &parent->transform())->AddComponent<Timer>();
        t->Invoke("Ping", 1.0f);
        t->Invoke("Pong", 0.0f);
        c.destroy(engine, *t);
        engine.Frame(kEighth);
        EXPECT_EQ(TakeJournal().size(), 1u) << "the call due before the frame ended still ran";
        // Four seconds go well past the 1 s at which Ping would have been due.
        Frames(4, 1.0f);
        EXPECT_TRUE(TakeJournal().empty());
        engine.Destroy(hParent.get());  // null if the case destroyed it
        engine.Frame(kEighth);
    }
}

TEST_F(InvokeTest, TimeScaleZeroFreezesCallsAndOtherScalesStretchThem) {
    Timer* t = MakeTimer("t");
    engine::Time::SetTimeScale(0.0f);
    t->Invoke("Ping", 0.25f);
    // Game time stands still, but frames are still counted, so the calls below run in frames
    // numbered above 100.
    Frames(100, kEighth);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_TRUE(t->IsInvoking("Ping"));

    engine::Time::SetTimeScale(0.5f);
    // At half speed a frame adds 0.0625 s. Three make 0.1875 s, and the fourth reaches 0.25 s in
    // frame 104.
    Frames(3, kEighth);
    EXPECT_TRUE(TakeJournal().empty());
    engine.Frame(kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"t.Ping@104"}));

    engine::Time::SetTimeScale(2.0f);
    t->Invoke("Pong", 0.5f);
    // At double speed a frame adds 0.25 s, so the 0.5 s are reached in the second one, frame 106.
    Frames(2, kEighth);
    EXPECT_EQ(TakeJournal(), (Lines{"t.Pong@106"}));
}

}  // namespace
}  // namespace coretest
