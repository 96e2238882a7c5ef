// Scene singletons: the first live instance of a type keeps the registration.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "framework/singleton/behaviour_singleton.h"

namespace {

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

    Solo* next = engine.CreateObject("B")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), next);
}

TEST_F(Singleton, AComponentRegistersOnCreationNotBefore) {
    engine::Object* o = engine.CreateObject("Sleeping");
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
    engine::Destroy(other);
    engine.Frame(0.02f);
    EXPECT_EQ(Solo::Instance(), solo);
    EXPECT_EQ(Other::Instance(), nullptr);
}

TEST(SingletonLifetime, ASingletonOfAnEarlierEngineIsNeverHandedOut) {
    {
        engine::Engine first;
        first.CreateObject("A")->AddComponent<Solo>();
        ASSERT_NE(Solo::Instance(), nullptr);
    }
    engine::Engine second;
    EXPECT_EQ(Solo::Instance(), nullptr);
    Solo* fresh = second.CreateObject("B")->AddComponent<Solo>();
    EXPECT_EQ(Solo::Instance(), fresh);
}
