// Copying object hierarchies: fields, links, creation order, activity and placement.
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "core_test_support.h"
#include "engine/core/log.h"

using engine::Object;
using engine::Quat;
using engine::Vec3;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

using InstantiateTest = EngineTest;

// Compares each component with a tolerance, because positions and directions that went through
// scaling and rotation carry rounding errors.
bool Near(const Vec3& a, const Vec3& b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

TEST_F(InstantiateTest, CopiesRegisteredFieldsOnly) {
    auto t = MakeTemplate("A");
    auto* src = t->root->AddComponent<Linker>();
    src->number = 7;
    src->text = "seven";
    // Set to something other than the default, so that the 0 expected in the copy proves that only
    // registered fields are carried over.
    src->notRegistered = 5;
    // The enabled flag is part of the component's state and has to be copied along with its
    // fields.
    src->SetEnabled(false);
    t->root->tag = "Board";
    t->root->layer = 3;

    Object* copy = engine.Instantiate(*t);
    auto* c = copy->GetComponent<Linker>();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c, src);
    EXPECT_EQ(c->number, 7);
    EXPECT_EQ(c->text, "seven");
    EXPECT_EQ(c->notRegistered, 0);
    EXPECT_FALSE(c->enabled());
    EXPECT_EQ(copy->name, "A");
    EXPECT_EQ(copy->tag, "Board");
    EXPECT_EQ(copy->layer, 3);
    // The copy is an ordinary object in the active scene, while its source remains a template.
    EXPECT_FALSE(copy->IsPrototype());
    EXPECT_TRUE(t->root->IsPrototype());
    EXPECT_EQ(copy->scene(), &engine.activeScene());
}

// Covers a link to an object, a link to a component and a list of links. What matters is where a
// link points: targets inside the copied hierarchy are swapped for their counterparts, and all
// others are kept.
TEST_F(InstantiateTest, LinksIntoTheCopiedHierarchyPointIntoTheCopyAndOthersStay) {
    Object* outside = engine.CreateObject("Outside");
    auto* outsideLinker = outside->AddComponent<Linker>();

    auto t = MakeTemplate("A");
    Object* b = AddChild(*t->root, "B");
    Object* c = AddChild(*b, "C");
    auto* rootLinker = t->root->AddComponent<Linker>();
    auto* cLinker = c->AddComponent<Linker>();
    rootLinker->target = b;
    rootLinker->peer = cLinker;
    // Mixes the root itself, a grandchild and an outsider, so the remapping has to decide for each
    // element.
    rootLinker->targets = {t->root.get(), c, outside};
    cLinker->target = outside;
    // A component on an object that is not copied, so the copy must keep this very link.
    cLinker->peer = outsideLinker;

    Object* copy = engine.Instantiate(*t);
    Object* copyB = copy->Find("B");
    Object* copyC = copy->Find("B/C");
    ASSERT_NE(copyB, nullptr);
    ASSERT_NE(copyC, nullptr);
    auto* copyRootLinker = copy->GetComponent<Linker>();
    auto* copyCLinker = copyC->GetComponent<Linker>();

    EXPECT_EQ(copyRootLinker->target.get(), copyB);
    EXPECT_EQ(copyRootLinker->peer.get(), copyCLinker);
    ASSERT_EQ(copyRootLinker->targets.size(), 3u);
    EXPECT_EQ(copyRootLinker->targets[0].get(), copy);
    EXPECT_EQ(copyRootLinker->targets[1].get(), copyC);
    EXPECT_EQ(copyRootLinker->targets[2].get(), outside);
    EXPECT_EQ(copyCLinker->target.get(), outside);
    EXPECT_EQ(copyCLinker->peer.get(), outsideLinker);
    // The template itself is untouched.
    EXPECT_EQ(rootLinker->target.get(), b);
    // Remapping must write to the copy only. If it changed the template, the next instance would
    // link into this one.
    EXPECT_EQ(rootLinker->peer.get(), cLinker);
}

// The source here is a live object instead of a template, and the same remapping applies.
TEST_F(InstantiateTest, CopyOfALiveObjectLinksToItsOwnParts) {
    Object* live = engine.CreateObject("Live");
    Object* part = engine.CreateObject("Part", &live->transform());
    auto* l = live->AddComponent<Linker>();
    l->target = part;
    // A component that links to itself, which must become a copy that links to the copy.
    l->peer = l;

    Object* copy = engine.Instantiate(*live);
    auto* cl = copy->GetComponent<Linker>();
    EXPECT_EQ(cl->target.get(), copy->Find("Part"));
    EXPECT_NE(cl->target.get(), part);
    EXPECT_EQ(cl->peer.get(), cl);
}

TEST_F(InstantiateTest, CreationRunsDepthFirstInOrderWithLinksAlreadyRemapped) {
    auto t = MakeTemplate("R");
    t->root->AddComponent<Recorder>()->label = "r";
    Object* c1 = AddChild(*t->root, "C1");
    c1->AddComponent<Recorder>()->label = "c1";
    auto* link = c1->AddComponent<Linker>();
    // Serves as the label in this component's creation note.
    link->text = "link";
    // Points up at the template's root. The "target=live" in the journal shows that the link was
    // already remapped when the creation step ran.
    link->target = t->root.get();
    AddChild(*c1, "G")->AddComponent<Recorder>()->label = "g";
    AddChild(*t->root, "C2")->AddComponent<Recorder>()->label = "c2";
    EXPECT_TRUE(TakeJournal().empty()) << "a template never runs lifecycle steps";

    engine.Instantiate(*t);
    // Each component is created and enabled before the next one is touched. G comes before C2
    // because C1's subtree is finished first.
    EXPECT_EQ(TakeJournal(), (Lines{"r.Create", "r.Enable", "c1.Create", "c1.Enable", "link.Create target=live",
                                    "g.Create", "g.Enable", "c2.Create", "c2.Enable"}));
    engine.Frame(1.0f / 60);
    // All starts come before the first update, both in the order of creation.
    EXPECT_EQ(TakeJournal(), (Lines{"r.Start", "c1.Start", "g.Start", "c2.Start", "r.Update", "c1.Update",
                                    "g.Update", "c2.Update"}));
}

// The three levels differ: R is active, Off is switched off itself, and Under is switched on but
// lies below Off. Neither of the last two may be created yet.
TEST_F(InstantiateTest, InactiveObjectsAreCopiedInactiveAndNotCreated) {
    auto t = MakeTemplate("R");
    t->root->AddComponent<Recorder>()->label = "r";
    Object* off = AddChild(*t->root, "Off");
    off->SetActive(false);
    off->AddComponent<Recorder>()->label = "off";
    AddChild(*off, "Under")->AddComponent<Recorder>()->label = "under";

    Object* copy = engine.Instantiate(*t);
    EXPECT_EQ(TakeJournal(), (Lines{"r.Create", "r.Enable"}));
    Object* copyOff = copy->Find("Off");
    ASSERT_NE(copyOff, nullptr);
    EXPECT_FALSE(copyOff->activeSelf());
    // activeSelf reads the object's own flag, which is copied unchanged whatever its parent's
    // state.
    EXPECT_TRUE(copy->Find("Off/Under")->activeSelf());
    engine.Frame(1.0f / 60);
    TakeJournal();

    // Activation runs the postponed steps before it returns, without waiting for a frame, and
    // takes the parent before the child.
    copyOff->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"off.Create", "off.Enable", "under.Create", "under.Enable"}));
}

TEST_F(InstantiateTest, InactiveTemplateRootMakesAnInactiveCopy) {
    auto t = MakeTemplate("R");
    t->root->SetActive(false);
    t->root->AddComponent<Recorder>()->label = "r";
    Object* copy = engine.Instantiate(*t);
    EXPECT_FALSE(copy->activeSelf());
    // A frame passes to show that creation waits for the activation and is not merely put off
    // until the next frame.
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(TakeJournal().empty());
    copy->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"r.Create", "r.Enable"}));
}

// Here the copy is active itself and only its new parent holds it back, so activating the parent
// has to reach down into it.
TEST_F(InstantiateTest, UnderAnInactiveParentNothingIsCreatedUntilItActivates) {
    Object* parent = engine.CreateObject("P");
    parent->SetActive(false);
    auto t = MakeTemplate("R");
    t->root->AddComponent<Recorder>()->label = "r";
    Object* copy = engine.Instantiate(*t, &parent->transform());
    EXPECT_EQ(copy->parent(), parent);
    EXPECT_TRUE(TakeJournal().empty());
    parent->SetActive(true);
    EXPECT_EQ(TakeJournal(), (Lines{"r.Create", "r.Enable"}));
}

TEST_F(InstantiateTest, PlacementWithAndWithoutParentAndPosition) {
    struct Case {
        const char* name;
        bool withParent;
        bool withPosition;
        // With the parent, world is the parent's position plus twice the local one: x is 10 + 2 *
        // 1 = 12, y is 2 * 2 = 4 and z is 2 * 3 = 6.
        Vec3 expectedWorld;
        // A given world position is turned back into the parent's space: x is (5 - 10) / 2 = -2.5,
        // y and z are 5 / 2 = 2.5.
        Vec3 expectedLocal;
    };
    // The template sits at local (1, 2, 3); the parent at (10, 0, 0) with scale 2.
    const Case cases[] = {
        {"no parent, local kept", false, false, {1, 2, 3}, {1, 2, 3}},
        {"no parent, world position", false, true, {5, 5, 5}, {5, 5, 5}},
        {"parent, local kept", true, false, {12, 4, 6}, {1, 2, 3}},
        {"parent, world position", true, true, {5, 5, 5}, {-2.5f, 2.5f, 2.5f}},
    };
    auto t = MakeTemplate("R");
    t->root->transform().localPosition = {1, 2, 3};
    Object* parent = engine.CreateObject("P");
    parent->transform().localPosition = {10, 0, 0};
    parent->transform().localScale = Vec3(2.0f);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vec3 at{5, 5, 5};
        // A null position keeps the template's local placement. A given one is meant in world
        // space, even under a parent.
        Object* copy = engine.Instantiate(*t, c.withParent ? &parent->transform() : nullptr,
                                          c.withPosition ? &at : nullptr);
        EXPECT_EQ(copy->parent(), c.withParent ? parent : nullptr);
        EXPECT_TRUE(Near(copy->transform().position(), c.expectedWorld));
        EXPECT_TRUE(Near(copy->transform().localPosition, c.expectedLocal));
    }
    // Four copies were placed, and none of that may have moved the template.
    EXPECT_EQ(t->root->transform().localPosition, Vec3(1, 2, 3));
}

TEST_F(InstantiateTest, GivenRotationIsTheWorldRotation) {
    auto t = MakeTemplate("R");
    Object* parent = engine.CreateObject("P");
    parent->transform().localRotation = engine::EulerToQuat({0, 90, 0});
    const Vec3 at{0, 0, 0};
    const Quat turn = engine::EulerToQuat({0, 30, 0});
    Object* copy = engine.Instantiate(*t, &parent->transform(), &at, &turn);
    EXPECT_TRUE(Near(copy->transform().forward(), turn * Vec3(0, 0, 1)));
    // The parent already turns by 90 degrees, so a world turn of 30 needs a local turn of 30 - 90
    // = -60, which is read back as 300.
    EXPECT_TRUE(Near(copy->transform().localEulerAngles(), Vec3(0, 300, 0)));
}

TEST_F(InstantiateTest, UnregisteredComponentIsReportedAndSkipped) {
    auto t = MakeTemplate("R");
    t->root->AddComponent<Unregistered>();
    t->root->AddComponent<Recorder>()->label = "r";
    // Capturing starts once the template is built, so the only line it can hold comes from the
    // copying.
    engine::LogCapture log;
    Object* copy = engine.Instantiate(*t);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetComponent<Unregistered>(), nullptr);
    ASSERT_NE(copy->GetComponent<Recorder>(), nullptr);
    // The component after the skipped one must still arrive with its fields, so one that cannot be
    // copied does not end the work.
    EXPECT_EQ(copy->GetComponent<Recorder>()->label, "r");
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    // The message has to contain the path of the object concerned, so that the component can be
    // found.
    EXPECT_NE(log.Lines()[0].text.find("/R"), std::string::npos) << log.Lines()[0].text;
}

}  // namespace
}  // namespace coretest
