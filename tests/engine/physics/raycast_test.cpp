// Ray casts, and the shapes they see: sizes, centres and the scale of the transform chain.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "physics_test_support.h"

using engine::BoxCollider;
using engine::Object;
using engine::RaycastHit;
using engine::Vec3;

namespace physicstest {
namespace {

using RaycastTest = PhysicsTest;

// Casts rays at small scenes of boxes, spheres and capsules and checks which colliders come back,
// in what order and how far away. A test builds its scene through the fixture, asks the world, and
// compares distances or object names; Names keeps the order of the hits, so those comparisons
// check the sorting too. Most casts run with no step between the change and the query, so they
// hold only if the world reads transforms and shapes at the time of the cast. The last test uses
// trigger pairs instead of rays to check the same scaling rules.
std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const RaycastHit& h : hits) out.push_back(h.collider->object().name);
    return out;
}

TEST_F(RaycastTest, AllHitsNearestFirstFilteredByLayerDistanceAndTriggers) {
    // Unit boxes along +z at 2, 4, 6, 8; the ray starts at the origin.
    struct Box {
        const char* name;
        float z;
        int layer;
        bool trigger;
    };
    // Far is created first although it is farthest away, so hits returned in creation order would
    // fail the nearest-first check.
    const Box boxes[] = {{"Far", 8, 1, false}, {"A", 2, 0, false}, {"B", 4, 3, true}, {"C", 6, 5, false}};
    for (const Box& b : boxes) AddBox(b.name, Vec3(0, 0, b.z), Vec3(1), b.trigger)->object().layer = b.layer;

    struct Case {
        const char* name;
        float maxDistance;
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    // The near faces are at 1.5, 3.5, 5.5 and 7.5. A limit of 5 therefore keeps A and B, although
    // C's centre is at 6, and a limit of 1.4 stops just before A. The mask has one bit per layer,
    // so a mask of 0 matches nothing.
    const Case cases[] = {
        {"everything", 100, engine::kAllLayers, true, {"A", "B", "C", "Far"}},
        {"layers 0 and 5", 100, (1u << 0) | (1u << 5), true, {"A", "C"}},
        {"layer 3 only", 100, 1u << 3, true, {"B"}},
        {"no triggers", 100, engine::kAllLayers, false, {"A", "C", "Far"}},
        {"up to 5", 5, engine::kAllLayers, true, {"A", "B"}},
        {"short of the first face", 1.4f, engine::kAllLayers, true, {}},
        {"no layer", 100, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Names(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1), c.maxDistance, c.mask, c.triggers)), c.expected);
    }

    // The direction has length 3, yet the expected distance is 1.5 and not 0.5: distances are in
    // world units, whatever the length of the direction. Four hits also show that the defaults
    // include triggers and every layer used here.
    const std::vector<RaycastHit> hits = engine::Physics::RaycastAll(Vec3(0, 0.25f, 0), Vec3(0, 0, 3));
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.z, 1.5f, 1e-4f);
    EXPECT_NEAR(hits[0].point.y, 0.25f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.z, -1.0f, 1e-4f);
    EXPECT_NEAR(hits[3].distance, 7.5f, 1e-4f);
}

TEST_F(RaycastTest, SeesWhereObjectsAreNowWithoutWaitingForAStep) {
    BoxCollider* box = AddBox("Box", Vec3(0, 0, 5), Vec3(1), false);
    ASSERT_EQ(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1)).size(), 1u);
    box->transform().localPosition = Vec3(0, 0, 10);
    const auto hits = physics.RaycastAll(Vec3(0), Vec3(0, 0, 1));
    ASSERT_EQ(hits.size(), 1u);
    // The near face is at 10 - 0.5 = 9.5, although no step has run since the move.
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4f);
    box->SetEnabled(false);
    EXPECT_TRUE(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1)).empty());
}

TEST_F(RaycastTest, ARayStartingInsideDoesNotHitThatCollider) {
    // This box spans -1 to 1 on each axis, so the ray starts inside it and leaves through its far
    // face; that exit does not count as a hit either.
    AddBox("Around", Vec3(0), Vec3(2), false);
    AddBox("Ahead", Vec3(0, 0, 5), Vec3(1), false);
    EXPECT_EQ(Names(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1))), (std::vector<std::string>{"Ahead"}));
}

TEST_F(RaycastTest, BadRaysAreReportedAndHitNothing) {
    AddBox("Box", Vec3(0, 0, 5), Vec3(1), false);
    engine::LogCapture log;
    EXPECT_TRUE(physics.RaycastAll(Vec3(0), Vec3(0)).empty());
    EXPECT_TRUE(physics.RaycastAll(Vec3(0), Vec3(NAN, 0, 1)).empty());
    // One report for each of the two casts above. The count is read before the casts below, so it
    // says nothing about what a negative or zero distance logs.
    EXPECT_EQ(log.Count("Physics.RaycastAll: origin and direction must be finite and the direction not zero"), 2);
    EXPECT_TRUE(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1), -1).empty());
    EXPECT_TRUE(physics.RaycastAll(Vec3(0), Vec3(0, 0, 1), 0).empty());
}

// Where a ray from far along +x, pointing back, first meets the shape: its right-hand face.
TEST_F(RaycastTest, ShapesFollowTheScaleAndCentreOfTheirTransformChain) {
    struct Case {
        const char* name;
        Vec3 parentScale;
        Vec3 scale;
        Vec3 centre;
        int kind;  // 0 box of size 1, 1 sphere of radius 0.5, 2 capsule along x (radius 0.5, height 3)
        // The x of the right-hand face, which the test computes as 10 minus the hit distance.
        float face;
    };
    // Half sizes multiply down the chain: 0.5 * 2 * 1.5 = 1.5 for the box scaled twice. A scaled
    // centre moves as well: 0.5 * 2 + 0.5 * 2 = 2.0. The sphere grows by its largest axis, so
    // scaling y by 3 gives 0.5 * 3 = 1.5 along x too. A negative scale counts by its size.
    const Case cases[] = {
        {"plain box", Vec3(1), Vec3(1), Vec3(0), 0, 0.5f},
        {"box scaled by its parent", Vec3(4, 1, 1), Vec3(1), Vec3(0), 0, 2.0f},
        {"box scaled twice", Vec3(2, 1, 1), Vec3(1.5f, 1, 1), Vec3(0), 0, 1.5f},
        {"negative scale", Vec3(-2, 1, 1), Vec3(1), Vec3(0), 0, 1.0f},
        {"centre scales too", Vec3(1), Vec3(2, 2, 2), Vec3(0.5f, 0, 0), 0, 2.0f},
        {"sphere takes the largest axis", Vec3(1), Vec3(1, 3, 1), Vec3(0), 1, 1.5f},
        {"capsule along its axis", Vec3(1), Vec3(1), Vec3(0), 2, 1.5f},
        {"capsule stretched along its axis", Vec3(1), Vec3(2, 1, 1), Vec3(0), 2, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* parent = engine.CreateObject("Parent");
        parent->transform().localScale = c.parentScale;
        Object* o = engine.CreateObject("Shape", &parent->transform());
        o->transform().localScale = c.scale;
        engine::Collider* col = nullptr;
        if (c.kind == 0) col = o->AddComponent<BoxCollider>();
        if (c.kind == 1) col = o->AddComponent<engine::SphereCollider>();
        if (c.kind == 2) {
            auto* cap = o->AddComponent<engine::CapsuleCollider>();
            cap->direction = 0;
            // The height includes the round ends: the face is expected at 3 / 2 = 1.5, not at 1.5
            // plus the radius.
            cap->height = 3;
            col = cap;
        }
        col->center = c.centre;
        const auto hits = physics.RaycastAll(Vec3(10, 0, 0), Vec3(-1, 0, 0));
        ASSERT_EQ(hits.size(), 1u);
        EXPECT_NEAR(10.0f - hits[0].distance, c.face, 2e-3f);
        // Destroying the parent takes the shape with it, but only at the end of a frame. Without
        // the step the next case would find two shapes and fail its count of one hit.
        engine::Destroy(parent);
        Steps(1);
    }
}

TEST_F(RaycastTest, ASizeChangedLaterIsSeenAtOnce) {
    BoxCollider* box = AddBox("Box", Vec3(0), Vec3(1), false);
    box->size = Vec3(3, 1, 1);
    auto hits = physics.RaycastAll(Vec3(10, 0, 0), Vec3(-1, 0, 0));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-3f);
    box->transform().localScale = Vec3(2, 1, 1);
    hits = physics.RaycastAll(Vec3(10, 0, 0), Vec3(-1, 0, 0));
    ASSERT_EQ(hits.size(), 1u);
    // Both changes count together: half of size 3 is 1.5, times scale 2 is 3.0.
    EXPECT_NEAR(hits[0].point.x, 3.0f, 1e-3f);
}

TEST_F(RaycastTest, EachSolidColliderOfABodyIsHitAsItself) {
    Object* body = engine.CreateObject("Body");
    // The body is dynamic, so gravity is switched off to keep the step below from moving it.
    body->AddComponent<engine::RigidBody>()->useGravity = false;
    body->AddComponent<BoxCollider>();
    Object* arm = engine.CreateObject("Arm", &body->transform());
    arm->transform().localPosition = Vec3(0, 0, 3);
    arm->layer = 4;
    arm->AddComponent<BoxCollider>();
    Steps(1);
    EXPECT_EQ(Names(physics.RaycastAll(Vec3(0, 0, -5), Vec3(0, 0, 1))), (std::vector<std::string>{"Body", "Arm"}));
    // The filter uses the layer of the collider's own object, not that of the object with the
    // body: Arm is found on layer 4 and Body on layer 0.
    EXPECT_EQ(Names(physics.RaycastAll(Vec3(0, 0, -5), Vec3(0, 0, 1), 100, 1u << 4)),
              (std::vector<std::string>{"Arm"}));
    EXPECT_EQ(Names(physics.RaycastAll(Vec3(0, 0, -5), Vec3(0, 0, 1), 100, 1u << 0)),
              (std::vector<std::string>{"Body"}));
}

TEST_F(RaycastTest, AScaledTriggerOverlapsWhereItsScaledShapeIs) {
    Object* parent = engine.CreateObject("Parent");
    parent->transform().localScale = Vec3(4, 1, 1);
    AddBox("Zone", Vec3(0), Vec3(1), true, physicstest::Body::None, &parent->transform());
    // The zone reaches x = 2 (0.5 * 4) and the knife is 0.1 to either side of its centre: 1.7 to
    // 1.9 overlaps, 2.1 to 2.3 does not. At parent scale 5 the zone reaches 2.5 and covers the
    // knife again, though neither object's own transform changed.
    BoxCollider* knife = AddBox("Knife", Vec3(1.8f, 0, 0), Vec3(0.2f), true, physicstest::Body::Kinematic);
    Steps(1);
    EXPECT_EQ(physics.triggerPairCount(), 1u);
    knife->transform().localPosition.x = 2.2f;
    Steps(1);
    EXPECT_EQ(physics.triggerPairCount(), 0u);
    parent->transform().localScale = Vec3(5, 1, 1);  // resized where it stands
    Steps(1);
    EXPECT_EQ(physics.triggerPairCount(), 1u);
}

}  // namespace
}  // namespace physicstest
