// Multicast events: snapshot raises, owners that die, removal.
#include "engine/core/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core_test_support.h"

using engine::Event;
using engine::Handle;
using engine::Subscription;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

using EventTest = EngineTest;

// Gives the event a handler that is a member function of a component, so that subscriptions can be
// tied to an owner's lifetime. The label tells several listeners apart in the journal.
class Listener : public engine::Component {
public:
    std::string label = "listener";
    void OnScore(int points) { Note(label + ".score " + std::to_string(points)); }
};

TEST_F(EventTest, RaiseCallsHandlersInTheOrderTheyWereAdded) {
    Event<int, const std::string&> e;
    e.Add([](int n, const std::string& s) { Note("first " + std::to_string(n) + s); });
    e.Add([](int n, const std::string& s) { Note("second " + std::to_string(n) + s); });
    e.Raise(3, "x");
    // The call operator is a second way to raise and must reach the same handlers in the same
    // order.
    e(4, "y");
    EXPECT_EQ(TakeJournal(), (Lines{"first 3x", "second 3x", "first 4y", "second 4y"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST_F(EventTest, HandlersAddedDuringARaiseRunFromTheNextRaise) {
    Event<> e;
    // Limits the handler to a single addition. Without it every raise would add one more.
    bool added = false;
    e.Add([&] {
        Note("adder");
        if (!added) {
            added = true;
            e.Add([] { Note("added"); });
        }
    });
    // This raise works on the handlers present when it began, so the one added halfway through
    // stays silent until the next raise.
    e.Raise();
    EXPECT_EQ(TakeJournal(), (Lines{"adder"}));
    e.Raise();
    EXPECT_EQ(TakeJournal(), (Lines{"adder", "added"}));
}

TEST_F(EventTest, HandlersRemovedDuringARaiseStillRunInThatRaise) {
    struct Case {
        const char* name;
        bool removeAll;  // Clear() instead of Remove(id)
    };
    for (const Case& c : {Case{"remove", false}, Case{"clear", true}}) {
        SCOPED_TRACE(c.name);
        Event<> e;
        // Declared before the remover, which captures it by reference and reads it only when it
        // runs. By then the id from the second Add has replaced the 0.
        Subscription later = 0;
        e.Add([&] {
            Note("remover");
            if (c.removeAll)
                e.Clear();
            else
                e.Remove(later);
        });
        later = e.Add([] { Note("later"); });
        e.Raise();
        EXPECT_EQ(TakeJournal(), (Lines{"remover", "later"}));
        e.Raise();
        // After Clear nothing is left. After Remove the remover itself remains and asks again for
        // an id that is already gone, which changes nothing.
        EXPECT_EQ(TakeJournal(), c.removeAll ? Lines{} : Lines{"remover"});
    }
}

TEST_F(EventTest, HandlerRemovingItselfDuringARaiseRunsOnce) {
    Event<> e;
    // Has to exist before Add returns the id, because the lambda refers to it. The value is in
    // place before the first raise.
    Subscription self = 0;
    self = e.Add([&] {
        Note("once");
        e.Remove(self);
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(TakeJournal(), (Lines{"once"}));
    EXPECT_EQ(e.Count(), 0u);
}

// Killing the component directly and killing it through its object must silence its handlers
// alike, from the end of that frame on.
TEST_F(EventTest, HandlersOfADestroyedComponentAreNeverCalled) {
    struct Case {
        const char* name;
        bool destroyObject;
    };
    for (const Case& c : {Case{"component", false}, Case{"object", true}}) {
        SCOPED_TRACE(c.name);
        Event<int> e;
        auto* gone = engine.CreateObject("Gone")->AddComponent<Listener>();
        gone->label = "gone";
        auto* kept = engine.CreateObject("Kept")->AddComponent<Listener>();
        kept->label = "kept";
        e.Add(gone, &Listener::OnScore);
        // Captures a raw pointer, which is valid only as long as the owner lives. Passing the
        // owner to Add is what keeps the event from calling this lambda afterwards.
        e.Add(gone, [gone](int n) { gone->OnScore(n * 10); });
        e.Add(kept, &Listener::OnScore);

        if (c.destroyObject)
            engine::Destroy(&gone->object());
        else
            engine::Destroy(gone);
        // Raised between the request and the end of the frame, when the component is still whole,
        // so both its handlers run.
        e.Raise(1);
        EXPECT_EQ(TakeJournal(), (Lines{"gone.score 1", "gone.score 10", "kept.score 1"}))
            << "alive until the frame ends";
        engine.Frame(1.0f / 60);
        e.Raise(2);
        EXPECT_EQ(TakeJournal(), (Lines{"kept.score 2"}));
        // Three handlers were added, but the two with a dead owner no longer count, even before
        // the list is next changed.
        EXPECT_EQ(e.Count(), 1u);
        // Changing the list drops the dead handlers; the live one stays.
        e.Add([](int) {});
        e.Raise(3);
        EXPECT_EQ(TakeJournal(), (Lines{"kept.score 3"}));
        // Removes the surviving object too, so the next case starts without leftovers.
        engine::Destroy(&kept->object());
        engine.Frame(1.0f / 60);
    }
}

TEST_F(EventTest, RemoveTakesOutExactlyOneSubscription) {
    Event<> e;
    const Subscription a = e.Add([] { Note("a"); });
    const Subscription b = e.Add([] { Note("b"); });
    // The same behaviour as the first handler under a different id. Removing the first must leave
    // this one, which is why "a" then comes after "b".
    const Subscription a2 = e.Add([] { Note("a"); });
    EXPECT_NE(a, b);
    EXPECT_NE(a, a2);
    e.Remove(a);
    e.Raise();
    EXPECT_EQ(TakeJournal(), (Lines{"b", "a"}));
    e.Remove(a);          // again: harmless
    e.Remove(123456789);  // never handed out
    e.Raise();
    EXPECT_EQ(TakeJournal(), (Lines{"b", "a"}));
    EXPECT_EQ(e.Count(), 2u);
}

// Handlers are matched by owner, not by kind: both the member function and the lambda of A go,
// while B's handler and the one without an owner stay.
TEST_F(EventTest, RemoveAllTakesOutEveryHandlerOfOneOwner) {
    Event<int> e;
    auto* a = engine.CreateObject("A")->AddComponent<Listener>();
    a->label = "a";
    auto* b = engine.CreateObject("B")->AddComponent<Listener>();
    b->label = "b";
    e.Add(a, &Listener::OnScore);
    e.Add(b, &Listener::OnScore);
    e.Add(a, [](int) { Note("a lambda"); });
    e.Add([](int) { Note("free"); });
    e.RemoveAll(a);
    e.Raise(5);
    EXPECT_EQ(TakeJournal(), (Lines{"b.score 5", "free"}));
    EXPECT_EQ(e.Count(), 2u);
}

TEST_F(EventTest, ObjectsCanOwnHandlersToo) {
    Event<> e;
    engine::Object* o = engine.CreateObject("Owner");
    e.Add(o, [] { Note("object handler"); });
    engine::Destroy(o);
    engine.Frame(1.0f / 60);
    e.Raise();
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_EQ(e.Count(), 0u);
}

// Uses no engine, since none of these handlers has an owner whose lifetime would matter.
TEST(EventThreadsTest, ConcurrentAddsAndRemovesLoseNoChange) {
    Event<> e;
    // Atomic because raises on different threads can run the same handler at the same time.
    std::atomic<int> calls{0};
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                e.Add([&] { ++calls; });
                // Each thread also adds and takes back one of its own, racing the others.
                e.Remove(e.Add([] {}));
                // Raises while other threads change the list. How many calls this makes depends on
                // timing, so the counter is reset before the final check.
                e.Raise();
            }
        });
    for (auto& t : threads) t.join();
    // Each pass leaves one handler behind, so 4 threads with 200 passes give 800. A lost add would
    // make it fewer, a lost remove more.
    EXPECT_EQ(e.Count(), static_cast<size_t>(kThreads * kPerThread));
    calls = 0;
    e.Raise();
    EXPECT_EQ(calls.load(), kThreads * kPerThread);
}

}  // namespace
}  // namespace coretest
