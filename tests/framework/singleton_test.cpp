// Scene singletons: the first live instance of a type keeps the registration.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "framework/singleton/behaviour_singleton.h"
#include "support/code_scenes.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Follows what Instance reports for a singleton type while its components are created, destroyed
// and loaded with a scene. The first live component registers when it is created; a later one is
// removed at the end of the frame while its object stays. Destroying the registered one frees the
// place, also at the end of the frame, so the tests run a frame between a destruction and its
// check. Solo and Other are bare types that show separate registrations, and Keeper records its
// lifecycle steps so that a duplicate from a scene load can be followed.
class Solo final : public Kobu::BehaviourSingleton<Solo> {};
class Other final : public Kobu::BehaviourSingleton<Other> {};

class Singleton : public ::testing::Test {
protected:
    engine::Engine engine;
};

}  // namespace

TEST_F(Singleton, TheFirstOfTwoStaysRegisteredAndTheSecondLosesItsComponent) {
    engine::Object* a = engine.CreateObject("A");
    engine::Object* b = engine.CreateObject("B");
    Solo* first = a->AddComponent<Solo>();
    // Held by handle because the component is destroyed in the frame below: a handle then tests
    // false, while a plain pointer would dangle.
    engine::Handle<Solo> second(b->AddComponent<Solo>());
    engine::Handle<engine::Object> bHandle(b);

    EXPECT_EQ(Solo::Instance(), first);
    engine.Frame(0.02f);  // destruction takes effect at the end of the frame
    EXPECT_FALSE(second);
    EXPECT_TRUE(bHandle);  // the object itself stays
    EXPECT_TRUE(b->components().empty());
    EXPECT_EQ(Solo::Instance(), first);
}

TEST_F(Singleton, DestroyingTheRegisteredOneClearsItAndTheNextOneRegisters) {
    Solo* first = engine.CreateObject("A")->AddComponent<Solo>();
    ASSERT_EQ(Solo::Instance(), first);
    engine::Destroy(first);
    EXPECT_EQ(Solo::Instance(), first);  // destruction takes effect at the end of the frame
    engine.Frame(0.02f);
    EXPECT_EQ(Solo::Instance(), nullptr);

    // With the place free again, the new component registers at once, without a frame in between.
    Solo* next = engine.CreateObject("B")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), next);
}

TEST_F(Singleton, AComponentRegistersOnCreationNotBefore) {
    engine::Object* o = engine.CreateObject("Sleeping");
    // The object is switched off before the component is added, so creation, and the registration
    // with it, waits until the object is activated.
    o->SetActive(false);
    Solo* solo = o->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), nullptr);
    o->SetActive(true);
    EXPECT_EQ(Solo::Instance(), solo);
}

TEST_F(Singleton, EachTypeHasItsOwnRegistration) {
    engine::Object* o = engine.CreateObject("Both");
    Solo* solo = o->AddComponent<Solo>();
    Other* other = o->AddComponent<Other>();
    EXPECT_EQ(Solo::Instance(), solo);
    EXPECT_EQ(Other::Instance(), other);
    // Takes only this component off the object; solo on the same object keeps both its life and
    // its registration.
    engine::Destroy(other);
    engine.Frame(0.02f);
    EXPECT_EQ(Solo::Instance(), solo);
    EXPECT_EQ(Other::Instance(), nullptr);
}

TEST(SingletonLifetime, ASingletonOfAnEarlierEngineIsNeverHandedOut) {
    {
        // The scope ends this engine while its Solo is still registered and no Destroy was called.
        // If the registration outlived it, Instance would hand out a pointer to a dead component.
        engine::Engine first;
        first.CreateObject("A")->AddComponent<Solo>();
        ASSERT_NE(Solo::Instance(), nullptr);
    }
    engine::Engine second;
    EXPECT_EQ(Solo::Instance(), nullptr);
    Solo* fresh = second.CreateObject("B")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), fresh);
}

namespace {

// Writes "<object>.<step>" for every step that reaches it.
class Keeper final : public Kobu::BehaviourSingleton<Keeper> {
public:
    // One list for every Keeper, so the steps of two live instances stand in the order they
    // happened. It outlives each engine, so the test clears it between its phases.
    static std::vector<std::string>& Steps() {
        static std::vector<std::string> steps;
        return steps;
    }
    static void Reflect(engine::TypeBuilder<Keeper>&) {}

protected:
    void OnCreate() override {
        // The base comes first, so the singleton handling is done before the step is noted. A
        // duplicate notes this step as well, which is why Keeper.Create appears after the reload.
        BehaviourSingleton::OnCreate();
        Note("Create");
    }
    void OnEnable() override { Note("Enable"); }
    void OnStart() override { Note("Start"); }
    void OnUpdate() override { Note("Update"); }
    void OnDisable() override { Note("Disable"); }
    void OnDestroy() override {
        BehaviourSingleton::OnDestroy();
        Note("Destroy");
    }

private:
    // The name is read at the moment of the step, so renaming an object changes the prefix of its
    // later entries.
    void Note(const char* step) { Steps().push_back(object().name + "." + step); }
};

}  // namespace

TEST(SingletonSceneLoad, ADuplicateMadeByASceneLoadGetsNoStepButItsDestruction) {
    engine::TypeRegistry::Global().Component<Keeper>("FrameworkTest.Keeper");
    engine::Engine engine;
    testsupport::CodeScenes scenes;
    engine::Object& root = scenes.Add("scenes/main.json");
    root.AdoptChild(std::make_unique<engine::Object>("Keeper"))->AddComponent<Keeper>();
    engine.SetSceneSource(&scenes);
    engine.SetBuildList({{"Main", "scenes/main.json"}});
    std::string error;
    ASSERT_TRUE(engine.LoadSceneNow(0, error)) << error;
    engine::Object* first = engine.Find("/Keeper");
    ASSERT_NE(first, nullptr);
    // Loading creates and enables the component right away; start waits for the next frame.
    EXPECT_EQ(Keeper::Steps(), (std::vector<std::string>{"Keeper.Create", "Keeper.Enable"}));
    Keeper::Steps().clear();
    // The copy made by the reload is called Keeper again, so the new name keeps the two apart in
    // the list and in Find.
    first->name = "First";
    // Without this the reload would take the first Keeper away with its scene, and the copy would
    // be no duplicate.
    engine.DontDestroyOnLoad(first);
    engine.Frame(0.02f);
    EXPECT_EQ(Keeper::Steps(), (std::vector<std::string>{"First.Start", "First.Update"}));
    Keeper::Steps().clear();

    // The load copies the scene again: its Keeper is a duplicate that removes itself at once.
    ASSERT_TRUE(engine.LoadScene(0));
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    engine.Frame(0.02f);
    // Three frames give three updates of First. The copy is created between the first and second
    // update and destroyed between the second and third; it gets no Enable, Start, Update or
    // Disable.
    EXPECT_EQ(Keeper::Steps(), (std::vector<std::string>{"First.Update", "Keeper.Create", "First.Update",
                                                         "Keeper.Destroy", "First.Update"}));
    EXPECT_EQ(Keeper::Instance(), first->GetComponent<Keeper>());
    // The original is named First by now, so this path finds the object of the duplicate, which
    // stays in the scene without its component.
    ASSERT_NE(engine.Find("/Keeper"), nullptr);
    EXPECT_TRUE(engine.Find("/Keeper")->components().empty());
}
