// Who gets OnUpdate, and in what order, as components and objects come, go, move and toggle.
#include <gtest/gtest.h>

#include <functional>

#include "core_test_support.h"

using engine::Object;
using Lines = std::vector<std::string>;

namespace coretest {
namespace {

// Runs `action` from its own update, once, to change things in the middle of the phase.
class Actor : public engine::Component {
public:
    std::function<void()> action;

protected:
    void OnUpdate() override {
        Note("actor.Update");
        if (auto a = std::move(action)) a();
        action = nullptr;
    }
};

class UpdateListTest : public EngineTest {
protected:
    // Objects A, B and C with a Recorder each, started and updated once.
    UpdateListTest() {
        for (const char* name : {"A", "B", "C"}) {
            Object* o = engine.CreateObject(name);
            o->AddComponent<Recorder>(name);
            objects.push_back(o);
        }
        Frames(1);
        TakeJournal();
    }
    Lines Frame() {
        engine.Frame(1.0f / 60);
        Lines out;
        for (auto& l : TakeJournal())
            if (l.ends_with(".Update")) out.push_back(l);
        return out;
    }
    Recorder* R(int i) { return objects[i]->GetComponent<Recorder>(); }

    std::vector<Object*> objects;
};

TEST_F(UpdateListTest, ComponentsJoinAndLeaveAsTheyAreToggledMovedAndDestroyed) {
    struct Case {
        const char* name;
        std::function<void()> change;
        Lines next;  // updates of the frame after the change
    };
    const std::vector<Case> cases = {
        {"nothing changes", []  {}, {"A.Update", "B.Update", "C.Update"}},
        {"a component disabled", [this] { R(1)->SetEnabled(false); }, {"A.Update", "C.Update"}},
        {"and enabled again", [this] { R(1)->SetEnabled(true); }, {"A.Update", "B.Update", "C.Update"}},
        {"an object deactivated", [this] { objects[0]->SetActive(false); }, {"B.Update", "C.Update"}},
        {"and activated again", [this] { objects[0]->SetActive(true); },
         {"A.Update", "B.Update", "C.Update"}},
        {"moved under a later object: scene order", [this] {
             objects[0]->transform().SetParent(&objects[2]->transform());
         },
         {"B.Update", "C.Update", "A.Update"}},
        {"a parent deactivated", [this] { objects[2]->SetActive(false); }, {"B.Update"}},
        {"moved out from under it", [this] { objects[0]->transform().SetParent(nullptr); },
         {"B.Update", "A.Update"}},
        {"the parent back, kept for the next load", [this] {
             objects[2]->SetActive(true);
             engine::DontDestroyOnLoad(objects[1]);
         },
         {"C.Update", "A.Update", "B.Update"}},
        {"a new component on a live object: after its start",
         [this] { objects[0]->AddComponent<Recorder>("A2"); },
         {"C.Update", "A.Update", "A2.Update", "B.Update"}},
        {"a component destroyed", [this] { engine::Destroy(R(0)); },
         {"C.Update", "A2.Update", "B.Update"}},
        {"an object destroyed", [this] { engine::Destroy(objects[2]); }, {"A2.Update", "B.Update"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(Frame(), c.next);
    }
}

TEST_F(UpdateListTest, ChangesDuringTheUpdatePhaseCountAsTheyDidForASnapshotOfTheScenes) {
    Object* actorObject = engine.CreateObject("Actor");
    auto* actor = actorObject->AddComponent<Actor>();
    Frames(1);
    TakeJournal();

    // A later component enabled by an earlier one updates in the same frame.
    R(2)->SetEnabled(false);
    objects[2]->transform().SetParent(&actorObject->transform());  // C after the actor
    EXPECT_EQ(Frame(), (Lines{"A.Update", "B.Update", "actor.Update"}));
    actor->action = [&] { R(2)->SetEnabled(true); };
    EXPECT_EQ(Frame(), (Lines{"A.Update", "B.Update", "actor.Update", "C.Update"}))
        << "C was started and is enabled before its turn";

    // An object activated during the phase waits for the next frame; one deactivated during it
    // is skipped at once.
    objects[1]->SetActive(false);
    EXPECT_EQ(Frame(), (Lines{"A.Update", "actor.Update", "C.Update"}));
    actor->action = [&] {
        objects[1]->SetActive(true);
        objects[2]->SetActive(false);
    };
    EXPECT_EQ(Frame(), (Lines{"A.Update", "actor.Update"}));
    EXPECT_EQ(Frame(), (Lines{"A.Update", "B.Update", "actor.Update"}));

    // Destroy asked during the phase: a later component gets no update, already this frame.
    objects[1]->transform().SetParent(&actorObject->transform());  // B after the actor
    actor->action = [&] { engine::Destroy(objects[1]); };
    EXPECT_EQ(Frame(), (Lines{"A.Update", "actor.Update"}));
    EXPECT_EQ(Frame(), (Lines{"A.Update", "actor.Update"}));
}

}  // namespace
}  // namespace coretest
