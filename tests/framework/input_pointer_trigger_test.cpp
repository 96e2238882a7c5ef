// The pointer event trigger and the input manager: entries answer their kind in list order,
// the manager rebuilds the list into its eleven slots, subscribers that leave while called.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "framework/input/input_manager.h"
#include "framework/input/pointer_event_trigger.h"
#include "framework/input/register_input_types.h"
#include "input_test_support.h"

using Kobu::InputSystem::InputManager;
using Kobu::InputSystem::PointerEventTrigger;
using Kind = Kobu::InputSystem::PointerEventTriggerType;
using Lines = std::vector<std::string>;

namespace {

// Checks a trigger that holds a list of entries, a kind and a callback each, and a manager that
// replaces this list with eleven entries of its own. Down, Move and Up push a pointer event and
// run one frame, so the callbacks have run when the call returns; the labels they leave in the
// journal are then compared in order. TriggerData fills the list from JSON through the type
// registry instead. Manager builds on Trigger and links the trigger before the manager's object
// becomes active.
class Trigger : public inputtest::PointerFixture {
protected:
    void SetUp() override {
        surface = Surface("Surface");
        trigger = surface->AddComponent<PointerEventTrigger>();
    }
    // The listener is attached before the entry is copied into the list, so the copy carries it.
    // The label is captured by value because the lambda runs long after this call has returned.
    void AddEntry(Kind kind, std::string label) {
        PointerEventTrigger::Entry e;
        e.eventID = kind;
        e.callback->AddListener([this, label](engine::PointerEventData&) { journal.push_back(label); });
        trigger->triggers().push_back(e);
    }
    engine::Object* surface = nullptr;
    PointerEventTrigger* trigger = nullptr;
    Lines journal;
};

TEST_F(Trigger, EveryEntryOfTheKindIsRaisedInListOrder) {
    AddEntry(Kind::PointerDown, "down 1");
    AddEntry(Kind::PointerClick, "click");
    AddEntry(Kind::PointerDown, "down 2");
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"down 1", "down 2"}));  // a press alone is no click
    Up({300, 300});
    EXPECT_EQ(journal, (Lines{"down 1", "down 2", "click"}));
}

TEST_F(Trigger, ANewEntryAnswersClicksAndAMissingListReadsAsEmpty) {
    EXPECT_EQ(PointerEventTrigger::Entry{}.eventID, Kind::PointerClick);
    // Stands alone, without an object or a list given to it; both reading and executing have to
    // cope with that.
    PointerEventTrigger bare;
    EXPECT_TRUE(bare.triggers().empty());
    engine::PointerEventData e;
    bare.Execute(Kind::PointerClick, e);  // nothing to raise
    // Two names for one list: the same address, not equal copies.
    EXPECT_EQ(&bare.delegates(), &bare.triggers());
}

TEST_F(Trigger, EntriesAddedDuringADispatchWaitForTheNextOne) {
    PointerEventTrigger::Entry e;
    e.eventID = Kind::PointerDown;
    // The callback grows the list that is being dispatched. The entry it adds is of the same kind,
    // so a loop that looked at the new size would raise it within this press.
    e.callback->AddListener([this](engine::PointerEventData&) {
        journal.push_back("first");
        AddEntry(Kind::PointerDown, "added");
    });
    trigger->triggers().push_back(e);
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"first"}));
    Up({300, 300});
    journal.clear();
    trigger->triggers().resize(2);
    // The list now holds the original entry and the one added by the first press. This press
    // raises both and appends a third, which waits in its turn.
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"first", "added"}));
}

// Data names the kinds by name or by number, and the list under its older key.
class TriggerData : public ::testing::Test {
protected:
    // Has to come before Read, which looks the type up in the global registry.
    TriggerData() { Kobu::InputSystem::RegisterInputTypes(); }
    // The JSON here refers to no objects or assets, so null is enough for both lookups.
    struct NoLinks final : engine::LoadContext {
        engine::Object* FindObject(std::string_view) override { return nullptr; }
        const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
    };
    // Calls the field's registered reader directly, as loading data would. The asserts need a
    // function returning void, and they leave only this helper, not the test that called it.
    void Read(PointerEventTrigger& t, const char* key, const char* json) {
        const engine::TypeInfo* type = engine::TypeRegistry::Global().Find("PointerEventTrigger");
        ASSERT_NE(type, nullptr);
        const engine::FieldInfo* f = type->FindField(key);
        ASSERT_NE(f, nullptr) << key;
        NoLinks links;
        f->read(engine::BasePointer(&t), engine::Json::parse(json), links);
    }
};

TEST_F(TriggerData, KindsByNameOrNumberAndTheOlderKey) {
    PointerEventTrigger t;
    // 13 lies between InitializePotentialDrag (12) and EndDrag (14). The empty element names no
    // kind and so keeps the default, PointerClick.
    Read(t, "delegates", R"([{"eventID": 13}, {"eventID": "Scroll"}, {}])");
    ASSERT_EQ(t.triggers().size(), 3u);
    EXPECT_EQ(t.triggers()[0].eventID, Kind::BeginDrag);
    EXPECT_EQ(t.triggers()[1].eventID, Kind::Scroll);
    EXPECT_EQ(t.triggers()[2].eventID, Kind::PointerClick);
    // An unused number, an unknown name and a key that differs from eventID only in case: all are
    // refused, not skipped. The error's place starts with the index of the list element, here [0].
    for (const char* bad : {R"([{"eventID": 9}])", R"([{"eventID": "Hover"}])", R"([{"eventId": 2}])"}) {
        try {
            Read(t, "m_Delegates", bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_EQ(e.where.substr(0, 3), "[0]") << bad;
        }
    }
}

class Manager : public Trigger {
protected:
    // The order matters: Trigger::SetUp makes the trigger that is linked below, and the authored
    // entry must be in the list before the manager starts, so that its removal can be seen. The
    // object stays inactive while the link is set; otherwise the manager would start without a
    // trigger.
    void SetUp() override {
        Kobu::InputSystem::RegisterInputTypes();
        Trigger::SetUp();
        AddEntry(Kind::PointerDown, "authored");  // dropped by the manager
        engine::Object* o = engine.CreateObject("InputManager");
        o->SetActive(false);
        manager = o->AddComponent<InputManager>();
        SetTrigger(*manager, trigger);
        o->SetActive(true);  // created now, with its link set
    }
    // Sets the field through its registered reader, as loading data would. FindObject ignores the
    // path it's given and returns the trigger's object, so the text in the JSON doesn't matter.
    static void SetTrigger(InputManager& m, PointerEventTrigger* t) {
        const engine::FieldInfo* f = engine::TypeRegistry::Global().Find("InputManager")->FindField("eventTrigger");
        struct Links final : engine::LoadContext {
            engine::Object* target;
            engine::Object* FindObject(std::string_view) override { return target; }
            const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
        } links;
        links.target = &t->object();
        f->read(engine::BasePointer(&m), engine::Json("/Canvas/Surface"), links);
    }
    InputManager* manager = nullptr;
};

TEST_F(Manager, TheTriggerHoldsElevenEntriesInNumericOrder) {
    ASSERT_EQ(InputManager::Instance(), manager);
    ASSERT_EQ(trigger->triggers().size(), 11u);
    // The position in the list isn't the kind's number: the numbers have gaps, and
    // InitializePotentialDrag, number 12, sits at index 8.
    const Kind order[] = {Kind::PointerEnter, Kind::PointerExit, Kind::PointerDown, Kind::PointerUp,
                          Kind::PointerClick, Kind::Drag, Kind::Drop, Kind::Scroll,
                          Kind::InitializePotentialDrag, Kind::BeginDrag, Kind::EndDrag};
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(trigger->triggers()[i].eventID, order[i]) << i;
    EXPECT_EQ(static_cast<int>(Kind::InitializePotentialDrag), 12);
    EXPECT_EQ(static_cast<int>(Kind::EndDrag), 14);
}

TEST_F(Manager, EachKindReachesTheSubscribersOfItsSlot) {
    Lines got;
    // k is captured by value, since the loop variable is gone when the callbacks run; got is
    // shared by reference.
    for (Kind k : Kobu::InputSystem::kAllPointerEventTriggerTypes)
        (*manager)[k].callback.Add([&got, k](engine::PointerEventData& e) {
            got.push_back(std::string(Kobu::InputSystem::PointerEventTriggerTypeName(k)) + "(" +
                          std::to_string(e.pointerId) + ")");
        });
    // The press gives Enter, Down and InitializePotentialDrag. The move of 100 px passes the drag
    // threshold and gives BeginDrag and Drag. The release gives the other five; Click is among
    // them because it happens over the surface that was pressed. Nothing scrolls, so ten of the
    // eleven kinds appear.
    Down({300, 300}, 2);
    Move({300, 400}, 2);
    Up({300, 400}, 2);
    EXPECT_EQ(got, (Lines{"PointerEnter(2)", "PointerDown(2)", "InitializePotentialDrag(2)", "BeginDrag(2)", "Drag(2)",
                          "PointerUp(2)", "PointerClick(2)", "Drop(2)", "EndDrag(2)", "PointerExit(2)"}));
    EXPECT_TRUE(journal.empty());  // the authored entry is gone
}

TEST_F(Manager, ASubscriberThatLeavesWhileCalledIsCalledOnce) {
    int calls = 0, others = 0;
    auto& slot = manager->Item(Kind::PointerDown);
    // Declared ahead of the lambda, which captures it by reference and reads it at the first
    // press, after Add has returned the real value.
    engine::Subscription self = 0;
    self = slot.callback.Add([&](engine::PointerEventData&) {
        ++calls;
        slot.callback.Remove(self);  // as the menu does at the first press
    });
    // Added behind the subscriber that removes itself: a count of 2 shows that the removal doesn't
    // make the running dispatch skip its neighbour.
    slot.callback.Add([&](engine::PointerEventData&) { ++others; });
    Down({300, 300});
    Up({300, 300});
    Down({300, 300});
    Up({300, 300});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

TEST_F(Manager, ASecondManagerLeavesTheFirstInCharge) {
    // A handle, since the second component is gone after the frame below: the handle then tests
    // false, where a raw pointer would dangle.
    engine::Handle<InputManager> second = engine.CreateObject("Second")->AddComponent<InputManager>();
    engine.Frame(0.02f);
    EXPECT_EQ(InputManager::Instance(), manager);
    EXPECT_FALSE(second);
    // Still eleven: the second manager didn't add its own entries to the list.
    EXPECT_EQ(trigger->triggers().size(), 11u);
}

}  // namespace
