// Lifecycle steps of components: their order, and when each one runs.
#include <gtest/gtest.h>

#include "core_test_support.h"

using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

using LifecycleTest = EngineTest;

TEST_F(LifecycleTest, OneComponentGoesThroughEveryStepInOrder) {
    Object* o = engine.CreateObject("A");
    o->AddComponent<Recorder>("a");
    EXPECT_EQ(TakeJournal(), (Lines{"a.Create", "a.Enable"})) << "created at once on a live active object";

    // The start waits for the frame after creation and comes right before the first update.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Start", "a.Update"}));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Update"}));

    engine::Destroy(o);
    EXPECT_TRUE(TakeJournal().empty()) << "destruction waits for the end of the frame";
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Disable", "a.Destroy"})) << "no update once its destruction is asked for";
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(TakeJournal().empty());
}

TEST_F(LifecycleTest, InactiveObjectIsCreatedOnItsFirstActivationOnly) {
    Object* o = engine.CreateObject("A");
    // Switched off before the component is added, because on an active object the component would
    // be created at once.
    o->SetActive(false);
    o->AddComponent<Recorder>("a");
    Frames(2);
    EXPECT_TRUE(TakeJournal().empty());

    o->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Create", "a.Enable"}));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Start", "a.Update"}));

    o->SetActive(false);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Disable"}));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(TakeJournal().empty()) << "no updates while inactive";
    // Enabling takes effect immediately and the update comes with the frame. Both land in one
    // journal because it is not emptied in between.
    o->SetActive(true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Enable", "a.Update"})) << "no second create or start";
}

// C is switched on itself and is held back only by its parent, so it comes alive together with P.
// Off has its own flag cleared and stays as it is.
TEST_F(LifecycleTest, ActivatingAParentCreatesTheSubtreeParentFirst) {
    Object* parent = engine.CreateObject("P");
    parent->SetActive(false);
    parent->AddComponent<Recorder>("p");
    Object* child = engine.CreateObject("C", &parent->transform());
    child->AddComponent<Recorder>("c");
    Object* off = engine.CreateObject("Off", &parent->transform());
    off->SetActive(false);
    off->AddComponent<Recorder>("off");
    EXPECT_TRUE(TakeJournal().empty());
    // This asks about the whole chain of parents, not the child's own flag, so it is false
    // although the child was never switched off.
    EXPECT_FALSE(child->activeInHierarchy());

    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"p.Create", "p.Enable", "c.Create", "c.Enable"}))
        << "a child that is inactive itself stays uncreated";
}

// Creation depends on the object being active, while enabling and starting also depend on the
// component's own flag. The two can therefore lie any number of frames apart.
TEST_F(LifecycleTest, DisabledComponentIsCreatedButStartsOnlyOnceEnabled) {
    Object* o = engine.CreateObject("A");
    // The inactive object gives time to disable the component before it is created. Otherwise
    // adding it would have enabled it straight away.
    o->SetActive(false);
    auto* a = o->AddComponent<Recorder>("a");
    a->SetEnabled(false);
    o->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Create"}));
    Frames(2);
    EXPECT_TRUE(TakeJournal().empty());
    EXPECT_FALSE(a->started());

    a->SetEnabled(true);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Enable"}));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Start", "a.Update"}));

    // Off and on again between two frames still gives both notes, but no second start.
    a->SetEnabled(false);
    a->SetEnabled(true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"a.Disable", "a.Enable", "a.Update"})) << "start runs once";
}

// Notes, when it starts, whether the components it knows about were created already.
class CheckCreated : public engine::Component {
public:
    std::vector<engine::Handle<engine::Component>> others;

protected:
    void OnStart() override {
        // The handle is tested first, so that a component that has gone counts as not created
        // instead of being dereferenced.
        for (auto& h : others) Note(h && h->created() ? "created" : "not created");
    }
};

// The checking component is created before both of the others and starts first. It can only find
// them created if no start runs while components are still being added between frames.
TEST_F(LifecycleTest, StartsComeAfterEveryComponentThenPresentWasCreated) {
    Object* first = engine.CreateObject("First");
    auto* check = first->AddComponent<CheckCreated>();
    Object* second = engine.CreateObject("Second");
    // The recorder on the second object is added before the one on the first. That separates two
    // orders: the starts follow creation, b then a, while the updates follow the objects, a then
    // b.
    check->others.emplace_back(second->AddComponent<Recorder>("b"));
    check->others.emplace_back(first->AddComponent<Recorder>("a"));
    TakeJournal();

    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"created", "created", "b.Start", "a.Start", "a.Update", "b.Update"}));
}

// Makes a new object with a recorder from the start phase.
class SpawnOnStart : public engine::Component {
protected:
    void OnStart() override {
        Note("spawner.Start");
        // Adds a component while the engine is working through the starts. The start phase has to
        // pick it up, or its first update would have to wait a frame.
        engine::CreateObject("Spawned")->AddComponent<Recorder>("spawned");
    }
};

TEST_F(LifecycleTest, ComponentsCreatedDuringTheStartPhaseStartInTheSamePhase) {
    engine.CreateObject("Spawner")->AddComponent<SpawnOnStart>();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(),
              (Lines{"spawner.Start", "spawned.Create", "spawned.Enable", "spawned.Start", "spawned.Update"}));
}

// Adds a recorder to its own object from its first update.
class AddOnUpdate : public engine::Component {
protected:
    void OnUpdate() override {
        // Without this check another recorder would be added in every frame.
        if (added_) return;
        added_ = true;
        object().AddComponent<Recorder>("late");
        // Noted after the call above, so "late.Create" and "late.Enable" standing before it prove
        // that both steps ran inside AddComponent.
        Note("added");
    }

private:
    bool added_ = false;
};

TEST_F(LifecycleTest, ComponentAddedDuringUpdatesIsCreatedAtOnceAndStartsNextFrame) {
    engine.CreateObject("A")->AddComponent<AddOnUpdate>();
    engine.Frame(1.0f / 60);
    // The start phase of this frame is over by the time the component is added. It therefore goes
    // without an update until the next frame has started it.
    EXPECT_EQ(TakeJournal(), (Lines{"late.Create", "late.Enable", "added"})) << "no update before its start";
    engine.Frame(1.0f / 60);
    EXPECT_EQ(TakeJournal(), (Lines{"late.Start", "late.Update"}));
}

// Turns another object off, or another component off, from its update.
class SwitchOff : public engine::Component {
public:
    // Both handles start out empty, so the switcher does nothing until the test fills in one of
    // them.
    engine::Handle<Object> object;
    engine::Handle<engine::Component> component;

protected:
    void OnUpdate() override {
        if (object) object->SetActive(false);
        if (component) component->SetEnabled(false);
    }
};

TEST_F(LifecycleTest, SwitchedOffDuringUpdatesMissesTheRestOfThatFrame) {
    for (bool wholeObject : {true, false}) {
        SCOPED_TRACE(wholeObject ? "object" : "component");
        Object* first = engine.CreateObject("First");
        auto* switcher = first->AddComponent<SwitchOff>();
        Object* second = engine.CreateObject("Second");
        auto* r = second->AddComponent<Recorder>("b");
        // A normal frame comes first, so that the recorder has started and a missing update later
        // on can only come from being switched off.
        engine.Frame(1.0f / 60);
        EXPECT_EQ(TakeJournal(), (Lines{"b.Create", "b.Enable", "b.Start", "b.Update"}));
        if (wholeObject)
            switcher->object = second;
        else
            switcher->component = r;
        engine.Frame(1.0f / 60);
        // The first object updates before the second, so the recorder is disabled before its turn
        // and its update is left out of the frame already under way.
        EXPECT_EQ(TakeJournal(), (Lines{"b.Disable"}));
        // Clears both objects away so that the second round begins with an empty scene.
        engine::Destroy(first);
        engine::Destroy(second);
        engine.Frame(1.0f / 60);
        TakeJournal();
    }
}

// The teardown steps mirror creation and enabling. An object that was never active had neither, so
// it goes without a note.
TEST_F(LifecycleTest, ComponentNeverCreatedIsNeverDestroyedEither) {
    Object* o = engine.CreateObject("A");
    o->SetActive(false);
    o->AddComponent<Recorder>("a");
    engine::Destroy(o);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(TakeJournal().empty());
}

// Shutdown has to reach objects in the active scene and in the persistent one. The object that was
// never active is removed as well, but without running any step of its component.
TEST_F(LifecycleTest, ShutdownQuitsEveryLiveComponentThenDestroysIt) {
    engine.CreateObject("A")->AddComponent<Recorder>("a");
    Object* kept = engine.CreateObject("Kept");
    kept->AddComponent<Recorder>("kept");
    // This object belongs to the persistent scene, which has its own list of roots.
    engine.DontDestroyOnLoad(kept);
    Object* off = engine.CreateObject("Off");
    off->SetActive(false);
    off->AddComponent<Recorder>("off");
    engine.Frame(1.0f / 60);
    TakeJournal();

    engine.Shutdown();
    // The notes are searched instead of compared as a whole. What counts is that each component
    // quits before it is destroyed, not the order between components.
    const Lines j = TakeJournal();
    for (const char* label : {"a", "kept"}) {
        const auto quit = std::find(j.begin(), j.end(), std::string(label) + ".Quit");
        const auto destroy = std::find(j.begin(), j.end(), std::string(label) + ".Destroy");
        // Both notes must have been found before their positions can be compared, since the end of
        // the list would say nothing about the order.
        ASSERT_NE(quit, j.end()) << label;
        ASSERT_NE(destroy, j.end()) << label;
        EXPECT_LT(quit, destroy) << label;
    }
    // Looking backwards from position 0 can only match at the very beginning, so this counts the
    // notes that start with "off.".
    EXPECT_EQ(std::count_if(j.begin(), j.end(), [](const std::string& s) { return s.rfind("off.", 0) == 0; }), 0);
    EXPECT_TRUE(engine.activeScene().roots().empty());
    EXPECT_TRUE(engine.persistentScene().roots().empty());
}

}  // namespace
}  // namespace coretest
