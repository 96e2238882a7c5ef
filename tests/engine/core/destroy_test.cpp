// Destruction: when it takes effect, what it takes along, and what handles read afterwards.
#include <gtest/gtest.h>

#include "core_test_support.h"

using engine::Handle;
using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

using DestroyTest = EngineTest;

// Notes during its update whether a handle still reads its target.
class WatchHandle : public engine::Component {
public:
    // A handle rather than a raw pointer, so the watcher can still ask about its target in the
    // frame after the target has gone.
    Handle<Object> watched;

protected:
    void OnUpdate() override { Note(watched ? "alive" : "empty"); }
};

// One watched frame falls on each side of the boundary. The watcher's update in the frame that
// carries out the destruction still notes "alive"; only the update of the following frame notes
// "empty".
TEST_F(DestroyTest, HandlesReadEmptyOnlyOnceTheFrameEnds) {
    Object* o = engine.CreateObject("A");
    auto* r = o->AddComponent<Recorder>("a");
    engine.CreateObject("Watcher")->AddComponent<WatchHandle>()->watched = o;
    engine.Frame(1.0f / 60);
    // Throws away the notes of creation and first start, so that the journals below hold only what
    // follows from the destruction.
    TakeJournal();

    // One handle to the object and one to its component, because destroying the object has to
    // empty both.
    Handle<Object> ho(o);
    Handle<Recorder> hr(r);
    engine::Destroy(o);
    EXPECT_TRUE(ho);
    EXPECT_TRUE(hr);
    EXPECT_TRUE(o->IsDestroyPending());
    EXPECT_EQ(o->GetComponent<Recorder>(), r) << "still whole until the frame ends";

    engine.Frame(1.0f / 60);
    // The order dates the destruction: the watcher updates first, then the teardown runs. There is
    // no "a.Update", since a component whose object is waiting to be destroyed gets no further
    // updates.
    EXPECT_EQ(TakeJournal(), (Lines{"alive", "a.Disable", "a.Destroy"}));
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hr);
    EXPECT_EQ(ho.get(), nullptr);
    EXPECT_TRUE(ho.IsDangling());
    EXPECT_TRUE(hr.IsDangling());
    EXPECT_EQ(engine.Find("/A"), nullptr);

    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"empty"}));
}

// G hangs two levels below P, so the destruction has to travel past direct children. S is a
// separate root and shows that it goes no further than the subtree.
TEST_F(DestroyTest, DestroyingAParentDestroysItsWholeSubtree) {
    Object* p = engine.CreateObject("P");
    Object* c = engine.CreateObject("C", &p->transform());
    Object* g = engine.CreateObject("G", &c->transform());
    Object* sibling = engine.CreateObject("S");
    p->AddComponent<Recorder>("p");
    c->AddComponent<Recorder>("c");
    g->AddComponent<Recorder>("g");
    // Taken before the destruction because p, c and g must not be dereferenced once the frame has
    // ended.
    const Handle<Object> hp(p), hc(c), hg(g), hs(sibling);
    const Handle<Recorder> hgr(g->GetComponent<Recorder>());
    TakeJournal();

    engine::Destroy(p);
    engine.Frame(1.0f / 60);
    const Lines j = TakeJournal();
    // Counting pins each step to exactly one run per object, while leaving the order between
    // parent and children open.
    for (const char* step : {"p.Destroy", "c.Destroy", "g.Destroy", "p.Disable", "c.Disable", "g.Disable"})
        EXPECT_EQ(std::count(j.begin(), j.end(), step), 1) << step;
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_FALSE(hg);
    EXPECT_FALSE(hgr);
    EXPECT_TRUE(hs);
    // Stops the test on a wrong size, so the index below never reads an empty list.
    ASSERT_EQ(engine.activeScene().roots().size(), 1u);
    EXPECT_EQ(engine.activeScene().roots()[0].get(), sibling);
}

TEST_F(DestroyTest, DestroyingAChildLeavesItsParentAndSiblings) {
    Object* p = engine.CreateObject("P");
    Object* a = engine.CreateObject("A", &p->transform());
    Object* b = engine.CreateObject("B", &p->transform());
    const Handle<Object> ha(a);
    engine::Destroy(a);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(ha);
    ASSERT_EQ(p->transform().childCount(), 1);
    // A was child 0 and B child 1. With A gone, B moves up to index 0.
    EXPECT_EQ(p->child(0), b);
    EXPECT_EQ(p->Find("A"), nullptr);
}

// Both requests of a row are made before a single frame runs, so they meet while the first is
// still pending and have to collapse into one teardown.
TEST_F(DestroyTest, DestroyingTwiceOrInAnyCombinationDestroysOnce) {
    struct Case {
        const char* name;
        // The flags are acted on from left to right. "component then object" sets component1 and
        // object2, so the component is asked for first.
        bool object1, component1, object2, component2;  // what to destroy, twice over
    };
    const Case cases[] = {
        {"object twice", true, false, true, false},
        {"component twice", false, true, false, true},
        {"component then object", false, true, true, false},
        {"object then component", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* o = engine.CreateObject("A");
        auto* r = o->AddComponent<Recorder>("a");
        const Handle<Object> ho(o);
        TakeJournal();
        if (c.object1) engine::Destroy(o);
        // The pointer r is still valid after the object was asked to go, because nothing is torn
        // down before the frame ends.
        if (c.component1) engine::Destroy(r);
        if (c.object2) engine::Destroy(o);
        if (c.component2) engine::Destroy(r);
        engine.Frame(1.0f / 60);
        const Lines j = TakeJournal();
        EXPECT_EQ(std::count(j.begin(), j.end(), "a.Destroy"), 1);
        EXPECT_EQ(std::count(j.begin(), j.end(), "a.Disable"), 1);
        // Only "component twice" never asks for the object, so there the handle must still read
        // it.
        const bool objectGoes = c.object1 || c.object2;
        EXPECT_EQ(static_cast<bool>(ho), !objectGoes);
        // Removes the object that "component twice" leaves behind, so the next row starts clean
        // and the scene is empty after the loop.
        if (ho) engine::Destroy(ho.get());
        engine.Frame(1.0f / 60);
        // Destroying what is already gone is harmless.
        engine::Destroy(ho.get());
        // The casts choose the overload, as a bare nullptr would fit both pointer types.
        engine::Destroy(static_cast<Object*>(nullptr));
        engine::Destroy(static_cast<engine::Component*>(nullptr));
        engine.Frame(1.0f / 60);
        TakeJournal();
    }
    EXPECT_TRUE(engine.activeScene().roots().empty());
}

TEST_F(DestroyTest, ComponentDestroyedAloneLeavesItsObject) {
    Object* o = engine.CreateObject("A");
    auto* gone = o->AddComponent<Recorder>("gone");
    auto* kept = o->AddComponent<Recorder>("kept");
    const Handle<Recorder> hGone(gone), hKept(kept);
    const Handle<Object> ho(o);
    engine.Frame(1.0f / 60);
    TakeJournal();

    engine::Destroy(gone);
    engine.Frame(1.0f / 60);
    // The component being destroyed was added first, yet only the kept one updates. The teardown
    // follows the updates of the same frame.
    EXPECT_EQ(TakeJournal(), (Lines{"kept.Update", "gone.Disable", "gone.Destroy"}));
    EXPECT_FALSE(hGone);
    EXPECT_TRUE(hKept);
    EXPECT_TRUE(ho);
    EXPECT_EQ(o->components().size(), 1u);
    // A lookup by type that had two candidates before must now find the remaining one.
    EXPECT_EQ(o->GetComponent<Recorder>(), kept);

    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"kept.Update"}));
}

// Destroys another object from its own destruction step.
class DestroyOtherOnDestroy : public engine::Component {
public:
    Handle<Object> other;

protected:
    // Runs while the engine is already carrying out destructions, so the new request arrives in
    // the middle of that work. If the other object has gone, get() gives null, which Destroy
    // accepts.
    void OnDestroy() override { engine::Destroy(other.get()); }
};

TEST_F(DestroyTest, DestructionStepsThatDestroyMoreFinishInTheSameFrame) {
    Object* a = engine.CreateObject("A");
    Object* b = engine.CreateObject("B");
    b->AddComponent<Recorder>("b");
    a->AddComponent<DestroyOtherOnDestroy>()->other = b;
    const Handle<Object> hb(b);
    TakeJournal();
    engine::Destroy(a);
    // Only one frame is run. The request for B arises during A's teardown and has to be finished
    // before this call returns.
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(hb);
    const Lines j = TakeJournal();
    EXPECT_EQ(std::count(j.begin(), j.end(), "b.Destroy"), 1);
    EXPECT_TRUE(engine.activeScene().roots().empty());
}

// Requests for a template's root and for its component are both ignored. The journal stays empty
// because a template's components were never created, and no teardown step runs either.
TEST_F(DestroyTest, TemplatesCannotBeDestroyed) {
    auto t = MakeTemplate("T");
    auto* r = t->root->AddComponent<Recorder>("t");
    const Handle<Object> ho(t->root.get());
    const Handle<Recorder> hr(r);
    engine::Destroy(t->root.get());
    engine::Destroy(r);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(ho);
    EXPECT_TRUE(hr);
    EXPECT_EQ(t->root->components().size(), 1u);
    EXPECT_TRUE(TakeJournal().empty());
}

}  // namespace
}  // namespace coretest
