// GetComponent keeps its answer per type asked: each change to an object's components must
// show in the next answer, whatever was asked before.
#include <gtest/gtest.h>

#include "core_test_support.h"

using engine::Object;

namespace coretest {
namespace {

using ComponentLookupTest = EngineTest;

class Base : public engine::Component {};
class Derived final : public Base {};
class Other final : public engine::Component {};

TEST_F(ComponentLookupTest, AnswersFollowAddsAndDestructions) {
    Object* o = engine.CreateObject("A");
    for (int i = 0; i < 1000; ++i) o->AddComponent<Other>();
    EXPECT_EQ(o->GetComponent<Base>(), nullptr);
    EXPECT_EQ(o->GetComponent<Derived>(), nullptr) << "asked twice, both answers null";

    Derived* d = o->AddComponent<Derived>();
    EXPECT_EQ(o->GetComponent<Base>(), d) << "a null answer is forgotten when a component comes";
    EXPECT_EQ(o->GetComponent<Derived>(), d);
    Base* b = o->AddComponent<Base>();
    EXPECT_EQ(o->GetComponent<Base>(), d) << "still the first in order";

    engine::Destroy(d);
    EXPECT_EQ(o->GetComponent<Base>(), d) << "still there until the frame ends";
    engine.Frame(1.0f / 60);
    EXPECT_EQ(o->GetComponent<Base>(), b);
    EXPECT_EQ(o->GetComponent<Derived>(), nullptr);
    EXPECT_EQ(o->GetComponents<Other>().size(), 1000u);
}

// While an object is being destroyed, a component's OnDestroy sees the components destroyed
// before it as gone and those after it as present.
class AskOnDestroy final : public engine::Component {
public:
    std::vector<bool>* saw = nullptr;

protected:
    void OnDestroy() override { saw->push_back(object().GetComponent<Recorder>() != nullptr); }
};

TEST_F(ComponentLookupTest, DestructionStepsSeeWhatIsAlreadyGone) {
    std::vector<bool> saw;
    Object* o = engine.CreateObject("A");
    o->AddComponent<AskOnDestroy>()->saw = &saw;
    o->AddComponent<Recorder>("r");
    o->AddComponent<AskOnDestroy>()->saw = &saw;
    EXPECT_NE(o->GetComponent<Recorder>(), nullptr);
    engine.Frame(1.0f / 60);
    engine::Destroy(o);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(saw, (std::vector<bool>{true, false}));
}

TEST_F(ComponentLookupTest, ParentsAreAskedThroughTheirOwnAnswers) {
    Object* p = engine.CreateObject("P");
    Object* c = engine.CreateObject("C", &p->transform());
    for (int i = 0; i < 100; ++i) c->AddComponent<Other>();
    EXPECT_EQ(c->GetComponentInParent<Derived>(), nullptr);
    Derived* d = p->AddComponent<Derived>();
    EXPECT_EQ(c->GetComponentInParent<Derived>(), d);
    engine::Destroy(static_cast<engine::Component*>(d));
    engine.Frame(1.0f / 60);
    EXPECT_EQ(c->GetComponentInParent<Derived>(), nullptr);
}

}  // namespace
}  // namespace coretest
