// Trigger notifications: which pairs notify, in what order, and what happens when a collider
// leaves physics while it overlaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "physics_test_support.h"

using engine::BoxCollider;
using engine::Object;
using engine::Vec3;

namespace physicstest {
namespace {

using TriggerTest = PhysicsTest;

// Moves, disables and destroys overlapping colliders and compares the lines their probes write
// with the exact lines expected. A step, or a call that takes a collider out, sends the
// notifications; the probes append to the shared journal, and Take empties it, so each Take covers
// only what came since the last one. Of two overlapping colliders the one created first is served
// first here, so the order in which a test creates its objects is part of what it expects. Loops
// that build new objects for each case destroy them and run one more step, because all cases share
// one world.
int Count(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// A knife (kinematic body, trigger box 0.3 wide) passes along x through a zone (trigger box 1
// wide, no body): they overlap while |x| < 0.65, at x = -0.6, -0.5, ..., 0.6.
TEST_F(TriggerTest, EnterStayExitInOrderToBothSidesWhicheverMoves) {
    // The zone has no body even when it is the one that moves; the knife's body is enough for the
    // pair in both rounds, and the knife is still served first.
    for (const bool knifeMoves : {true, false}) {
        SCOPED_TRACE(knifeMoves ? "knife moves" : "zone moves");
        BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.3f), true, physicstest::Body::Kinematic);
        BoxCollider* zone = AddBox("Zone", Vec3(0), Vec3(1.0f), true);
        Probe* kp = AddProbe(knife->object());
        AddProbe(zone->object());
        Object& mover = knifeMoves ? knife->object() : zone->object();
        // Moving the zone the opposite way gives the same offset between the two at each step, so
        // one set of expected steps serves both rounds.
        const float sign = knifeMoves ? 1.0f : -1.0f;

        std::vector<Lines> perStep;
        for (int k = 0; k <= 40; ++k) {
            mover.transform().localPosition.x = sign * (-2.0f + 0.1f * static_cast<float>(k));
            Steps(1);
            perStep.push_back(Take());
        }
        for (int k = 0; k <= 40; ++k) {
            SCOPED_TRACE("step " + std::to_string(k));
            // The half widths add up to 0.15 + 0.5 = 0.65, midway between the sampled offsets 0.6
            // and 0.7, so float rounding cannot shift the first or last overlapping step. Step 14
            // gives -2 + 1.4 = -0.6.
            const int first = 14, last = 26;  // x = -0.6 and x = 0.6
            Lines expected;
            if (k == first) expected = {"Knife Enter Zone", "Zone Enter Knife"};
            if (k > first && k <= last) expected = {"Knife Stay Zone", "Zone Stay Knife"};
            if (k == last + 1) expected = {"Knife Exit Zone", "Zone Exit Knife"};
            EXPECT_EQ(perStep[k], expected);
        }
        // Without this check the loop below would pass on an empty list.
        ASSERT_FALSE(kp->deltaTimes.empty());
        for (float dt : kp->deltaTimes) EXPECT_FLOAT_EQ(dt, kStep) << "callbacks run inside the fixed step";
        engine::Destroy(&knife->object());
        engine::Destroy(&zone->object());
        // The destruction takes effect in this frame, and Take drops any lines it caused so that
        // the second round starts with an empty journal.
        Steps(1);
        Take();
    }
}

TEST_F(TriggerTest, OnlyPairsWithATriggerAndABodyNotifyAndOthersNeverReachTheNarrowPhase) {
    struct Case {
        const char* name;
        bool aTrigger;
        physicstest::Body aBody;
        bool bTrigger;
        physicstest::Body bBody;
        bool notifies;
    };
    using B = physicstest::Body;
    // A pair notifies when at least one side is a trigger and at least one side has a body, on the
    // same side or on different ones. The first two cases lack a body and the next two lack a
    // trigger.
    const Case cases[] = {
        {"two triggers without bodies", true, B::None, true, B::None, false},
        {"trigger and solid without bodies", true, B::None, false, B::None, false},
        {"two solids, kinematic and none", false, B::Kinematic, false, B::None, false},
        {"two solids, both kinematic", false, B::Kinematic, false, B::Kinematic, false},
        {"trigger with a kinematic body and a plain trigger", true, B::Kinematic, true, B::None, true},
        {"plain trigger and a solid with a kinematic body", true, B::None, false, B::Kinematic, true},
        {"plain trigger and a solid with a dynamic body", true, B::None, false, B::Dynamic, true},
        {"trigger with a dynamic body and a plain solid", true, B::Dynamic, false, B::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* a = AddBox("A", Vec3(0), Vec3(1), c.aTrigger, c.aBody);
        // The boxes are 1 wide and 0.5 apart, so they overlap in every case. A count of zero below
        // therefore comes from the filter and not from the distance.
        BoxCollider* b = AddBox("B", Vec3(0.5f, 0, 0), Vec3(1), c.bTrigger, c.bBody);
        AddProbe(a->object());
        AddProbe(b->object());
        Steps(3);
        const Lines j = Take();
        if (c.notifies) {
            // Three steps give one Enter and two Stays, each written once per side.
            EXPECT_EQ(j, (Lines{"A Enter B", "B Enter A", "A Stay B", "B Stay A", "A Stay B", "B Stay A"}));
            EXPECT_EQ(physics.broadphasePairCount(), 1u);
            EXPECT_EQ(physics.triggerPairCount(), 1u);
        } else {
            EXPECT_TRUE(j.empty());
            EXPECT_EQ(physics.broadphasePairCount(), 0u) << "filtered before the narrow phase";
            EXPECT_EQ(physics.triggerPairCount(), 0u);
        }
        engine::Destroy(&a->object());
        engine::Destroy(&b->object());
        Steps(1);
        Take();
    }
}

TEST_F(TriggerTest, CollidersOfOneBodyNeverPairButEachPairsWithOthers) {
    // The body's own trigger box, and a child's trigger box, overlapping each other and a zone.
    BoxCollider* own = AddBox("Knife", Vec3(0), Vec3(1), true, physicstest::Body::Kinematic);
    // Blade has no body of its own, so its collider belongs to the body of its parent, Knife.
    BoxCollider* child = AddBox("Blade", Vec3(0.2f, 0, 0), Vec3(1), true, physicstest::Body::None, &own->transform());
    AddBox("Zone", Vec3(0.4f, 0, 0), Vec3(1), true);
    AddProbe(own->object());
    AddProbe(child->object());
    Steps(1);
    const Lines j = Take();
    EXPECT_EQ(Count(j, "Knife Enter Blade") + Count(j, "Blade Enter Knife"), 0);
    // The knife's object hears about both of its colliders: its own and the child's.
    EXPECT_EQ(Count(j, "Knife Enter Zone"), 2);
    // Blade's object hears only about its own collider; notifications go up to the object with the
    // body, not down to its children.
    EXPECT_EQ(Count(j, "Blade Enter Zone"), 1);
    // The two pairs are Knife's box with Zone and Blade's box with Zone. The two boxes of the one
    // body overlap as well, but are not even counted as a broad phase pair.
    EXPECT_EQ(physics.triggerPairCount(), 2u);
    EXPECT_EQ(physics.broadphasePairCount(), 2u);
}

TEST_F(TriggerTest, ExitsComeFirstThenEntersThenStaysEachInCreationOrder) {
    BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.2f), true, physicstest::Body::Kinematic);
    AddProbe(knife->object());
    // Along x, Z1 covers -0.5 to 0.5, Z2 covers 0.3 to 1.3, and Z3 and Z4 both cover 1.1 to 2.1.
    // The knife is 0.2 wide. Z3 and Z4 share one place, so only creation order can decide which
    // comes first.
    AddBox("Z1", Vec3(0, 0, 0), Vec3(1), true);
    AddBox("Z2", Vec3(0.8f, 0, 0), Vec3(1), true);
    AddBox("Z3", Vec3(1.6f, 0, 0), Vec3(1), true);
    AddBox("Z4", Vec3(1.6f, 0, 0), Vec3(1), true);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"Knife Enter Z1"}));
    knife->transform().localPosition.x = 0.45f;  // in Z1 and Z2
    Steps(1);
    // Z1 is older than Z2, yet its line comes second: the kind of notification is sorted before
    // creation order.
    EXPECT_EQ(Take(), (Lines{"Knife Enter Z2", "Knife Stay Z1"}));
    knife->transform().localPosition.x = 1.2f;  // leaves Z1, stays in Z2, enters Z3 and Z4
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"Knife Exit Z1", "Knife Enter Z3", "Knife Enter Z4", "Knife Stay Z2"}));
}

TEST_F(TriggerTest, DisabledComponentsAndInactiveObjectsReceiveNothing) {
    BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.5f), true, physicstest::Body::Kinematic);
    BoxCollider* zone = AddBox("Zone", Vec3(0), Vec3(1), true);
    Probe* off = AddProbe(zone->object());
    // The label would make a line from the disabled probe stand out from those of the enabled
    // probe on the same object.
    off->label = "Off";
    off->SetEnabled(false);
    AddProbe(zone->object());
    Steps(2);
    EXPECT_EQ(Take(), (Lines{"Zone Enter Knife", "Zone Stay Knife"}));

    // A disabled collider leaves physics: nothing more for either side, then a new Enter.
    knife->SetEnabled(false);
    // No step runs between the call and this check, so the Exit is sent from inside SetEnabled.
    EXPECT_EQ(Take(), (Lines{"Zone Exit Knife"}));
    Steps(2);
    EXPECT_TRUE(Take().empty());
    // Coming back is different from leaving: the overlap is found again by the next step, and it
    // starts with Enter, not Stay.
    knife->SetEnabled(true);
    Steps(1);
    EXPECT_EQ(Take(), (Lines{"Zone Enter Knife"}));
}

// Ways a collider can leave while it overlaps. `atOnce`: the Exit comes inside the call;
// otherwise when the destruction takes effect at the end of the frame.
TEST_F(TriggerTest, ALeavingColliderSendsExitToTheOtherSideOnlyAndNothingAfter) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider&)> leave;
        bool atOnce;
        // Whether enabling and activating again can bring the collider back; after a destruction
        // there is nothing left to enable.
        bool comesBack;
        // Whether the zone's whole object is destroyed. It then hears no Stay while it waits, and
        // its handle turns false.
        bool objectGoes;
    };
    // The last case destroys only the collider. Its object lives on, so the zone's probe still
    // gets the Stay of the final step, unlike in the two cases that destroy the object.
    const Case cases[] = {
        {"collider disabled", [](BoxCollider& z) { z.SetEnabled(false); }, true, true, false},
        {"object deactivated", [](BoxCollider& z) { z.object().SetActive(false); }, true, true, false},
        {"parent deactivated", [](BoxCollider& z) { z.transform().parent()->object().SetActive(false); }, true, true,
         false},
        {"object destroyed", [](BoxCollider& z) { engine::Destroy(&z.object()); }, false, false, true},
        {"parent destroyed", [](BoxCollider& z) { engine::Destroy(&z.transform().parent()->object()); }, false, false,
         true},
        {"collider destroyed", [](BoxCollider& z) { engine::Destroy(&z); }, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.5f), true, physicstest::Body::Kinematic);
        Object* holder = engine.CreateObject("Holder");
        // Some cases destroy the holder or the zone, and a raw pointer could not tell whether its
        // object still exists. The handle can be tested, and the cleanup goes through it.
        const engine::Handle<Object> hh(holder);
        BoxCollider* zone = AddBox("Zone", Vec3(0), Vec3(1), true, physicstest::Body::None, &holder->transform());
        AddProbe(knife->object());
        AddProbe(zone->object());
        const engine::Handle<Object> hz(&zone->object());
        Steps(1);
        EXPECT_EQ(Take(), (Lines{"Knife Enter Zone", "Zone Enter Knife"}));
        // Steps with nothing new before it leaves: the zone (the later id) is found where it
        // was when the pairs last changed.
        Steps(2);
        EXPECT_EQ(Take(), (Lines{"Knife Stay Zone", "Zone Stay Knife", "Knife Stay Zone", "Zone Stay Knife"}));

        c.leave(*zone);
        if (c.atOnce) {
            EXPECT_EQ(Take(), (Lines{"Knife Exit Zone"}));
            Steps(2);
        } else {
            EXPECT_TRUE(Take().empty());
            // One frame holds both parts: the knife gets a last Stay from the step and then the
            // Exit when the collider goes.
            Steps(1);  // the step, then the destruction at the end of the frame
            // An object waiting for its destruction hears nothing more; the knife still does.
            if (c.objectGoes)
                EXPECT_EQ(Take(), (Lines{"Knife Stay Zone", "Knife Exit Zone"}));
            else
                EXPECT_EQ(Take(), (Lines{"Knife Stay Zone", "Zone Stay Knife", "Knife Exit Zone"}));
            Steps(2);
        }
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(physics.triggerPairCount(), 0u);
        EXPECT_EQ(static_cast<bool>(hz), !c.objectGoes);

        if (c.comesBack) {
            // Undoes all three ways of leaving, whichever one the case used, since any one left in
            // place would keep the zone out of physics.
            zone->SetEnabled(true);
            zone->object().SetActive(true);
            holder->SetActive(true);
            Steps(1);
            EXPECT_EQ(Take(), (Lines{"Knife Enter Zone", "Zone Enter Knife"}));
        }
        engine::Destroy(&knife->object());
        engine::Destroy(hh.get());
        Steps(1);
        Take();
        // Destroying the holder must also remove the zone below it; a collider left behind would
        // disturb the next case.
        EXPECT_EQ(physics.colliderCount(), 0u);
    }
}

// An object with a thousand trigger boxes among its other components: every notification of
// each box reaches each component with trigger steps, one added by a callback from the next
// notification on, and a knife that leaves owes each box its Exit.
TEST_F(TriggerTest, EveryColliderOfACrowdedObjectNotifiesEachOfItsListeners) {
    constexpr int kBoxes = 1000;
    BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.3f), true, physicstest::Body::Kinematic);
    AddProbe(knife->object());
    Object* zone = engine.CreateObject("Zone");
    Probe* first = AddProbe(*zone);
    first->label = "First";
    // The boxes keep their default place and size around the origin, so the knife overlaps each of
    // them and there are 1000 separate pairs between the same two objects.
    for (int i = 0; i < kBoxes; ++i) {
        auto* box = zone->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Places a listener in the middle of the component list, with 501 boxes before it and 499
        // after, so listeners stand before, among and behind the boxes.
        if (i == kBoxes / 2) AddProbe(*zone)->label = "Middle";
    }
    AddProbe(*zone)->label = "Last";
    first->onEnter = [&](engine::Collider&) {
        // The object holds 1000 boxes and three probes until Late is added. After that the count
        // no longer matches, so the remaining 999 calls add nothing. The component list grows here
        // while a notification is being delivered.
        if (zone->components().size() == kBoxes + 3) AddProbe(*zone)->label = "Late";
    };

    Steps(1);
    Lines lines = Take();
    EXPECT_EQ(Count(lines, "Knife Enter Zone"), kBoxes);
    for (const char* p : {"First", "Middle", "Last"}) EXPECT_EQ(Count(lines, std::string(p) + " Enter Knife"), kBoxes) << p;
    EXPECT_EQ(Count(lines, "Late Enter Knife"), kBoxes - 1) << "added during the first notification, heard from the second";
    // The knife and three probes write 1000 lines each and Late writes 999, which makes 4999.
    EXPECT_EQ(lines.size(), static_cast<size_t>(5 * kBoxes - 1));

    Steps(1);
    lines = Take();
    for (const char* p : {"First", "Middle", "Last", "Late"}) EXPECT_EQ(Count(lines, std::string(p) + " Stay Knife"), kBoxes) << p;
    EXPECT_EQ(Count(lines, "Knife Stay Zone"), kBoxes);

    knife->SetEnabled(false);
    // Taken without a step: all 4000 Exits, 1000 for each of the four probes, come from inside
    // SetEnabled.
    lines = Take();
    for (const char* p : {"First", "Middle", "Last", "Late"}) EXPECT_EQ(Count(lines, std::string(p) + " Exit Knife"), kBoxes) << p;
    EXPECT_EQ(lines.size(), static_cast<size_t>(4 * kBoxes)) << "the leaving knife hears nothing";
    EXPECT_EQ(physics.triggerPairCount(), 0u);
    Steps(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(TriggerTest, CallbacksThatRemoveTheOtherSideStopWhatIsStillDueToIt) {
    // The knife (created first, so served first) reacts to entering.
    struct Case {
        const char* name;
        std::function<void(BoxCollider& zone, Probe& zoneSecond)> act;
        Lines expected;
    };
    // Second appears in no expected list, because each action silences it before its turn.
    // Disabling that probe alone leaves the pair intact, so the zone's other probe still gets its
    // Enter and no Exit follows. In the other cases the zone hears nothing at all, since the knife
    // acts before the zone's turn.
    const Case cases[] = {
        {"deactivates the zone",
         [](BoxCollider& z, Probe&) { z.object().SetActive(false); },
         {"Knife Enter Zone", "Knife Exit Zone"}},
        {"disables the zone's collider",
         [](BoxCollider& z, Probe&) { z.SetEnabled(false); },
         {"Knife Enter Zone", "Knife Exit Zone"}},
        {"disables one of the zone's probes",
         [](BoxCollider&, Probe& second) { second.SetEnabled(false); },
         {"Knife Enter Zone", "Zone Enter Knife"}},
        {"destroys the zone (which waits for the frame's end)",
         [](BoxCollider& z, Probe&) { engine::Destroy(&z.object()); },
         {"Knife Enter Zone", "Knife Exit Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.5f), true, physicstest::Body::Kinematic);
        BoxCollider* zone = AddBox("Zone", Vec3(0), Vec3(1), true);
        Probe* kp = AddProbe(knife->object());
        AddProbe(zone->object());
        Probe* second = AddProbe(zone->object());
        second->label = "Second";
        kp->onEnter = [&](engine::Collider&) { c.act(*zone, *second); };
        const engine::Handle<Object> hz(&zone->object());
        Steps(1);  // the destroyed zone goes at the end of this frame
        EXPECT_EQ(Take(), c.expected);
        // The callback refers to variables of this round and to a zone that may be gone, so it is
        // cleared before the cleanup runs another step.
        kp->onEnter = nullptr;
        engine::Destroy(&knife->object());
        // In the last case the zone was already destroyed at the end of the frame above, so its
        // raw pointer must not be used here.
        engine::Destroy(hz.get());
        Steps(1);
        Take();
    }
}

TEST_F(TriggerTest, APairThatCanNoLongerNotifyEndsWithExitToBothSides) {
    struct Case {
        const char* name;
        std::function<void(BoxCollider& knife, BoxCollider& zone)> change;
    };
    // Each change removes the one thing the pair needs: its only body or its only trigger. Both
    // colliders stay in physics, which is why both sides get the Exit, unlike when a collider
    // leaves.
    const Case cases[] = {
        {"the knife's body disabled",
         [](BoxCollider& k, BoxCollider&) { k.object().GetComponent<engine::RigidBody>()->SetEnabled(false); }},
        {"the only trigger turned solid", [](BoxCollider&, BoxCollider& z) { z.isTrigger = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The knife is solid, so the zone is the pair's only trigger.
        BoxCollider* knife = AddBox("Knife", Vec3(0), Vec3(0.5f), false, physicstest::Body::Kinematic);
        BoxCollider* zone = AddBox("Zone", Vec3(0), Vec3(1), true);
        AddProbe(knife->object());
        AddProbe(zone->object());
        Steps(1);
        EXPECT_EQ(Take(), (Lines{"Knife Enter Zone", "Zone Enter Knife"}));
        c.change(*knife, *zone);
        Steps(1);
        EXPECT_EQ(Take(), (Lines{"Knife Exit Zone", "Zone Exit Knife"}));
        Steps(1);
        EXPECT_TRUE(Take().empty());
        EXPECT_EQ(physics.broadphasePairCount(), 0u);
        engine::Destroy(&knife->object());
        engine::Destroy(&zone->object());
        Steps(1);
        Take();
    }
}

TEST_F(TriggerTest, TheBodysObjectHearsAboutItsChildColliders) {
    Object* knife = engine.CreateObject("Knife");
    knife->AddComponent<engine::RigidBody>()->isKinematic = true;
    AddProbe(*knife);
    BoxCollider* blade = AddBox("Blade", Vec3(0), Vec3(0.5f), true, physicstest::Body::None, &knife->transform());
    AddProbe(blade->object());
    AddBox("Zone", Vec3(0), Vec3(1), true);
    Steps(1);
    // The collider's own object is told first and then the object with the body, although Knife
    // was created before Blade.
    EXPECT_EQ(Take(), (Lines{"Blade Enter Zone", "Knife Enter Zone"}));
}

TEST_F(TriggerTest, ColliderShapesOverlapExactly) {
    // A sphere of radius 0.5 with a kinematic body against a unit box: they touch when the
    // sphere's centre is 1.0 from the box's centre along x, but not along the diagonal.
    struct Case {
        const char* name;
        Vec3 at;
        bool overlaps;
    };
    // At (0.9, 0.9) the nearest corner of the box is (0.5, 0.5), about 0.57 away and beyond the
    // radius of 0.5, although the bounds overlap. At (0.8, 0.8) the distance is about 0.42, so
    // they overlap.
    const Case cases[] = {
        {"face, inside", Vec3(0.95f, 0, 0), true},
        {"face, outside", Vec3(1.05f, 0, 0), false},
        {"corner, within the bounds but outside the sphere", Vec3(0.9f, 0.9f, 0), false},
        {"corner, inside", Vec3(0.8f, 0.8f, 0), true},
    };
    Object* ball = engine.CreateObject("Ball");
    auto* rb = ball->AddComponent<engine::RigidBody>();
    rb->isKinematic = true;
    auto* sphere = ball->AddComponent<engine::SphereCollider>();
    sphere->isTrigger = true;
    AddBox("Box", Vec3(0), Vec3(1), false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ball->transform().localPosition = c.at;
        Steps(1);
        // The same ball is moved from case to case, so the second case also checks that an
        // existing pair ends.
        EXPECT_EQ(physics.triggerPairCount(), c.overlaps ? 1u : 0u);
    }
}

}  // namespace
}  // namespace physicstest
