// The world itself: when colliders join it, what happens without one, the type registry.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/physics/physics_types.h"
#include "physics_test_support.h"

using engine::BoxCollider;
using engine::Object;
using engine::Vec3;

namespace physicstest {
namespace {

// Creates engines and physics worlds in different orders and checks what the world takes in,
// reports and lets go. The first three tests build both by hand, because the order of construction
// and destruction is what they examine; only the test of the non-finite transform uses the
// fixture. One world is current at a time: colliders join that one and the static Physics calls go
// to it, while without one a cast finds nothing. The last test needs neither an engine nor a world
// and works on the type registry.
TEST(PhysicsWorldTest, CollidersEnabledBeforeTheWorldJoinItAndNothingHappensWithoutOne) {
    engine::Engine engine;
    Lines journal;
    Object* knife = engine.CreateObject("Knife");
    knife->AddComponent<engine::RigidBody>()->isKinematic = true;
    knife->AddComponent<BoxCollider>()->isTrigger = true;
    knife->AddComponent<Probe>(&journal);
    Object* zone = engine.CreateObject("Zone");
    zone->AddComponent<BoxCollider>()->isTrigger = true;
    {
        engine::LogCapture log;
        engine.Frame(0.02f);
        EXPECT_TRUE(journal.empty());
        EXPECT_TRUE(engine::Physics::RaycastAll(Vec3(0, 0, -5), Vec3(0, 0, 1)).empty());
        EXPECT_EQ(log.Count("Physics.RaycastAll: there is no physics world"), 1);
        EXPECT_EQ(engine::Physics::gravity(), engine::kDefaultGravity);
    }
    {
        engine::PhysicsWorld physics;
        EXPECT_EQ(engine::PhysicsWorld::Current(), &physics);
        // Both colliders are counted before any frame has run, so the world takes in existing
        // colliders as it is constructed.
        EXPECT_EQ(physics.colliderCount(), 2u);
        engine.Frame(0.02f);
        // Only the knife has a probe, so the pair writes one line instead of two.
        EXPECT_EQ(journal, (Lines{"Knife Enter Zone"}));
        EXPECT_EQ(engine::Physics::RaycastAll(Vec3(0, 0, -5), Vec3(0, 0, 1)).size(), 2u);
    }
    // The world went away without a word to anyone; a new one starts afresh.
    EXPECT_EQ(engine::PhysicsWorld::Current(), nullptr);
    journal.clear();
    engine.Frame(0.02f);
    EXPECT_TRUE(journal.empty());
    engine::PhysicsWorld again;
    engine.Frame(0.02f);
    // Enter and not Stay: the new world knows nothing of the overlap the earlier one had found.
    EXPECT_EQ(journal, (Lines{"Knife Enter Zone"}));
}

TEST(PhysicsWorldTest, ASecondWorldIsReportedAndUnused) {
    engine::Engine engine;
    engine::PhysicsWorld first;
    engine::LogCapture log;
    engine::PhysicsWorld second;
    EXPECT_EQ(log.Count("PhysicsWorld: there is a physics world already; this one is not used"), 1);
    EXPECT_EQ(engine::PhysicsWorld::Current(), &first);
    // Created after both worlds exist, so the counts below show that colliders join the current
    // world and not the newest.
    engine.CreateObject("Box")->AddComponent<BoxCollider>();
    EXPECT_EQ(first.colliderCount(), 1u);
    EXPECT_EQ(second.colliderCount(), 0u);
}

TEST(PhysicsWorldTest, TheEngineTornDownFirstLeavesTheWorldSafe) {
    // Held by pointer so that it can be destroyed before the world. As a plain local declared
    // first it would be destroyed last.
    auto engine = std::make_unique<engine::Engine>();
    engine::PhysicsWorld physics;
    Object* o = engine->CreateObject("Box");
    o->AddComponent<engine::RigidBody>();
    o->AddComponent<BoxCollider>();
    engine->Frame(0.02f);
    engine.reset();
    EXPECT_EQ(physics.colliderCount(), 0u);
}

using WorldTest = PhysicsTest;

TEST_F(WorldTest, ANonFiniteTransformIsReportedOnceAndTheColliderKeepsItsPose) {
    BoxCollider* box = AddBox("Box", Vec3(0, 0, 5), Vec3(1), false);
    Steps(1);
    engine::LogCapture log;
    box->transform().localPosition = Vec3(NAN, 0, 0);
    // Three steps meet the same bad transform, but only the first may report it.
    Steps(3);
    EXPECT_EQ(log.Count("Physics: collider on '/Box' has a non-finite transform; it keeps its last pose"), 1);
    // The ray along z still finds the box at its last good place, z = 5.
    EXPECT_EQ(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1)).size(), 1u);
    box->transform().localPosition = Vec3(0, 0, 8);
    const auto hits = physics.RaycastAll(Vec3(0), Vec3(0, 0, 1));
    ASSERT_EQ(hits.size(), 1u);
    // A finite transform is accepted again at once, without a step: 8 - 0.5 = 7.5.
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
}

TEST(PhysicsTypesTest, RegisteredWithTheirFieldsAndMadeByName) {
    engine::RegisterPhysicsTypes();
    engine::RegisterPhysicsTypes();  // twice is harmless
    const engine::TypeRegistry& r = engine::TypeRegistry::Global();
    struct Case {
        const char* type;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"BoxCollider", {"isTrigger", "center", "size"}},
        {"SphereCollider", {"isTrigger", "center", "radius"}},
        {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
        {"RigidBody", {"mass", "drag", "angularDrag", "useGravity", "isKinematic"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const engine::TypeInfo* t = r.Find(c.type);
        ASSERT_NE(t, nullptr);
        std::vector<std::string> names;
        for (const auto& f : t->fields) names.push_back(f.name);
        // Compares whole lists, so the order of the fields counts too, with isTrigger and center
        // first for the colliders.
        EXPECT_EQ(names, c.fields);
        // An abstract type such as Collider has no factory, so it must be checked before the call
        // below.
        ASSERT_TRUE(t->newComponent);
        EXPECT_TRUE(t->isComponent(t->newComponent().get()));
    }
    const engine::TypeInfo* collider = r.Find("Collider");
    ASSERT_NE(collider, nullptr);
    EXPECT_FALSE(collider->newComponent) << "abstract";

    // Fields read from data land in the component.
    auto box = r.Find("BoxCollider")->newComponent();
    // Reading a field needs a load context. The fields read here refer to no object or asset, so
    // both lookups can return null.
    struct NoLinks : engine::LoadContext {
        Object* FindObject(std::string_view) override { return nullptr; }
        const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
    } ctx;
    r.Find("BoxCollider")->FindField("size")->read(box.get(), engine::Json::array({1, 2, 3}), ctx);
    r.Find("BoxCollider")->FindField("isTrigger")->read(box.get(), true, ctx);
    // The factory's result is held through a more general type, so a cast is needed to reach the
    // box's own fields.
    auto* b = dynamic_cast<BoxCollider*>(box.get());
    EXPECT_EQ(b->size, Vec3(1, 2, 3));
    EXPECT_TRUE(b->isTrigger);
}

}  // namespace
}  // namespace physicstest
