// The pointer event trigger and the input manager: entries answer their kind in list order,
// the manager rebuilds the list into its eleven slots, subscribers that leave while called.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/ui/persistent_call.h"
#include "framework/input/input_manager.h"
#include "framework/input/pointer_event_trigger.h"
#include "framework/input/register_input_types.h"
#include "input_test_support.h"

using Kobu::InputSystem::InputManager;
using Kobu::InputSystem::PointerEventTrigger;
using Kind = Kobu::InputSystem::PointerEventTriggerType;
using Lines = std::vector<std::string>;

namespace {

// Builds the scene the trigger tests share: one full-screen surface with a PointerEventTrigger,
// pressed through the event system that PointerFixture sets up. Listeners append a label to
// `journal`, so a test compares which entries answered and in what order. The Manager and
// BoundCalls fixtures derive from this one and call its SetUp partway through theirs, once the
// types are registered.
class Trigger : public inputtest::PointerFixture {
protected:
    void SetUp() override {
        surface = Surface("Surface");
        trigger = surface->AddComponent<PointerEventTrigger>();
    }
    // The listener is attached before the entry is pushed, because the list takes its own copy of
    // `e`. The label is captured by value since the parameter is gone by the time an event
    // arrives.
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

// The click entry sits between the two down entries, so the press has to pass over it and still
// reach the third entry. The click is raised on release, which comes at the same point as the
// press.
TEST_F(Trigger, EveryEntryOfTheKindIsRaisedInListOrder) {
    AddEntry(Kind::PointerDown, "down 1");
    AddEntry(Kind::PointerClick, "click");
    AddEntry(Kind::PointerDown, "down 2");
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"down 1", "down 2"}));  // a press alone is no click
    Up({300, 300});
    EXPECT_EQ(journal, (Lines{"down 1", "down 2", "click"}));
}

// `bare` belongs to no object and was given no list, yet both accessors must work. Comparing
// addresses shows that `delegates()` and `triggers()` return the same list and not two equal
// copies.
TEST_F(Trigger, ANewEntryAnswersClicksAndAMissingListReadsAsEmpty) {
    EXPECT_EQ(PointerEventTrigger::Entry{}.eventID, Kind::PointerClick);
    PointerEventTrigger bare;
    EXPECT_TRUE(bare.triggers().empty());
    engine::PointerEventData e;
    bare.Execute(Kind::PointerClick, e);  // nothing to raise
    EXPECT_EQ(&bare.delegates(), &bare.triggers());
}

// The listener pushes into the very list being dispatched, which may move its storage in the
// middle of the walk. The new entry must neither disturb that walk nor be called by it.
TEST_F(Trigger, EntriesAddedDuringADispatchWaitForTheNextOne) {
    PointerEventTrigger::Entry e;
    e.eventID = Kind::PointerDown;
    e.callback->AddListener([this](engine::PointerEventData&) {
        journal.push_back("first");
        AddEntry(Kind::PointerDown, "added");
    });
    trigger->triggers().push_back(e);
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"first"}));
    Up({300, 300});
    journal.clear();
    // One press has left two entries, "first" and one "added", so the list is pinned at that size.
    // The second press appends a third entry, which stays silent until a later press, and so
    // "added" is expected once.
    trigger->triggers().resize(2);
    Down({300, 300});
    EXPECT_EQ(journal, (Lines{"first", "added"}));
}

// Data names the kinds by name or by number, and the list under its older key.
class TriggerData : public ::testing::Test {
protected:
    // Read looks the trigger up by name in the global registry, so the types have to be registered
    // before any test body runs.
    TriggerData() { Kobu::InputSystem::RegisterInputTypes(); }
    // Resolves no link at all, which is enough here because the entries read in these tests name
    // no target or asset.
    struct NoLinks final : engine::LoadContext {
        engine::Object* FindObject(std::string_view) override { return nullptr; }
        const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
    };
    // Goes through the registered field as a data loader would, so `key` is tested along with the
    // value. A failed ASSERT leaves this helper but not the test that called it.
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
    // Three ways to give a kind: 13 is the number of BeginDrag, "Scroll" is a name, and the empty
    // entry keeps the default, PointerClick.
    Read(t, "delegates", R"([{"eventID": 13}, {"eventID": "Scroll"}, {}])");
    ASSERT_EQ(t.triggers().size(), 3u);
    EXPECT_EQ(t.triggers()[0].eventID, Kind::BeginDrag);
    EXPECT_EQ(t.triggers()[1].eventID, Kind::Scroll);
    EXPECT_EQ(t.triggers()[2].eventID, Kind::PointerClick);
    // A number without a kind, an unknown name and a key with the wrong letter case must each
    // throw. The error's path starts with the index of the faulty entry, here "[0]".
    for (const char* bad : {R"([{"eventID": 9}])", R"([{"eventID": "Hover"}])", R"([{"eventId": 2}])"}) {
        try {
            Read(t, "m_Delegates", bad);
            ADD_FAILURE() << bad << " was accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_EQ(e.where.substr(0, 3), "[0]") << bad;
        }
    }
}

// Adds an InputManager linked to the surface's trigger. The object is inactive while the component
// is added and linked, because the manager needs its trigger at the moment it comes to life.
class Manager : public Trigger {
protected:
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
    // Sets the link through the registered field. The lookups are not checked for null, so
    // RegisterInputTypes must have run first. Links returns the same object for any path, so the
    // path text given to `read` has no influence on the result.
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

// The size is asserted before the loop because the loop indexes up to 10. Position and number part
// ways at InitializePotentialDrag, which sits at index 8 but has the value 12, so a kind's number
// can't serve as its index.
TEST_F(Manager, TheTriggerHoldsElevenEntriesInNumericOrder) {
    ASSERT_EQ(InputManager::Instance(), manager);
    ASSERT_EQ(trigger->triggers().size(), 11u);
    const Kind order[] = {Kind::PointerEnter, Kind::PointerExit, Kind::PointerDown, Kind::PointerUp,
                          Kind::PointerClick, Kind::Drag, Kind::Drop, Kind::Scroll,
                          Kind::InitializePotentialDrag, Kind::BeginDrag, Kind::EndDrag};
    for (size_t i = 0; i < 11; ++i) EXPECT_EQ(trigger->triggers()[i].eventID, order[i]) << i;
    EXPECT_EQ(static_cast<int>(Kind::InitializePotentialDrag), 12);
    EXPECT_EQ(static_cast<int>(Kind::EndDrag), 14);
}

TEST_F(Manager, EachKindReachesTheSubscribersOfItsSlot) {
    Lines got;
    // Subscribes to every kind, capturing `k` by value so that each subscriber reports its own
    // kind and not the loop's last one.
    for (Kind k : Kobu::InputSystem::kAllPointerEventTriggerTypes)
        (*manager)[k].callback.Add([&got, k](engine::PointerEventData& e) {
            got.push_back(std::string(Kobu::InputSystem::PointerEventTriggerTypeName(k)) + "(" +
                          std::to_string(e.pointerId) + ")");
        });
    Down({300, 300}, 2);
    Move({300, 400}, 2);
    Up({300, 400}, 2);
    // Ten of the eleven kinds appear; Scroll is absent because no scroll is sent. The first three
    // come from the press, the next two from the 100 px move and the rest from the release. The
    // surface is both the dragged object and the one under the pointer, so it receives the click
    // and the drop as well as the end of the drag.
    EXPECT_EQ(got, (Lines{"PointerEnter(2)", "PointerDown(2)", "InitializePotentialDrag(2)", "BeginDrag(2)", "Drag(2)",
                          "PointerUp(2)", "PointerClick(2)", "Drop(2)", "EndDrag(2)", "PointerExit(2)"}));
    EXPECT_TRUE(journal.empty());  // the authored entry is gone
}

TEST_F(Manager, ASubscriberThatLeavesWhileCalledIsCalledOnce) {
    int calls = 0, others = 0;
    // Taken by reference, so that adding and removing act on the manager's own slot.
    auto& slot = manager->Item(Kind::PointerDown);
    // Declared ahead of the lambda, which captures it by reference: the id is known only once Add
    // has returned, and the callback reads it later, at the first press.
    engine::Subscription self = 0;
    self = slot.callback.Add([&](engine::PointerEventData&) {
        ++calls;
        slot.callback.Remove(self);  // as the menu does at the first press
    });
    // Added after the leaving subscriber on purpose. If the removal shifted the list during the
    // call, this one would be skipped at the first press and `others` would end at 1.
    slot.callback.Add([&](engine::PointerEventData&) { ++others; });
    Down({300, 300});
    Up({300, 300});
    Down({300, 300});
    Up({300, 300});
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(others, 2);
}

TEST_F(Manager, ASecondManagerLeavesTheFirstInCharge) {
    // Held by a handle, not a plain pointer, because the second manager is expected to be gone
    // after the frame and the handle can then be tested safely.
    engine::Handle<InputManager> second = engine.CreateObject("Second")->AddComponent<InputManager>();
    engine.Frame(0.02f);
    EXPECT_EQ(InputManager::Instance(), manager);
    EXPECT_FALSE(second);
    EXPECT_EQ(trigger->triggers().size(), 11u);
}

}  // namespace

namespace {

// A component whose methods record what data-bound calls pass them.
class CallProbe final : public engine::Component {
public:
    Lines calls;
    void Plain() { calls.push_back("plain"); }
    void Number(int n) { calls.push_back("int " + std::to_string(n)); }
    void Amount(float f) { calls.push_back("float " + std::to_string(f)); }
    void Label(std::string s) { calls.push_back("string " + s); }
    void Flag(bool b) { calls.push_back(b ? "bool true" : "bool false"); }
    // A null object is recorded as "none", so a lost link would show up in the comparison instead
    // of crashing the probe.
    void Aim(engine::Object* o) { calls.push_back("object " + (o ? o->name : std::string("none"))); }
    void Took(engine::PointerEventData& e) { calls.push_back("pointer " + std::to_string(e.pointerId)); }
    // The names given here are what "method" in the data is matched against; a method left out
    // can't be bound.
    static void Reflect(engine::TypeBuilder<CallProbe>& t) {
        t.Method("Plain", &CallProbe::Plain)
            .Method("Number", &CallProbe::Number)
            .Method("Amount", &CallProbe::Amount)
            .Method("Label", &CallProbe::Label)
            .Method("Flag", &CallProbe::Flag)
            .Method("Aim", &CallProbe::Aim)
            .Method("Took", &CallProbe::Took);
    }
};

// Reads entries from JSON whose calls land on a CallProbe beside the trigger. The probe's
// registered name must match the "component" text that Entry writes, and the paths in `links` must
// match the targets and arguments the tests use.
class BoundCalls : public Trigger {
protected:
    void SetUp() override {
        Kobu::InputSystem::RegisterInputTypes();
        engine::TypeRegistry::Global().Component<CallProbe>("FrameworkTest.CallProbe");
        Trigger::SetUp();
        probe = surface->AddComponent<CallProbe>();
        links.objects["/Canvas/Surface"] = surface;
        links.objects["/Canvas"] = canvas;
    }
    struct Links final : engine::LoadContext {
        // The transparent comparator lets `find` take the string_view directly, without building a
        // string for it.
        std::map<std::string, engine::Object*, std::less<>> objects;
        engine::Object* FindObject(std::string_view path) override {
            auto it = objects.find(path);
            return it == objects.end() ? nullptr : it->second;
        }
        const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
    };
    // A PointerDown entry calling `method` on the probe, with `argument` (JSON) unless empty.
    PointerEventTrigger::Entry Entry(const std::string& method, const std::string& argument = "") {
        // `argument` is pasted in as raw JSON, so a string needs its own quotes: "3" gives the
        // number 3, while "\"hi\"" gives the text hi. An empty argument leaves the key out
        // altogether.
        std::string call = R"({"target": "/Canvas/Surface", "component": "FrameworkTest.CallProbe", "method": ")" +
                           method + "\"";
        if (!argument.empty()) call += ", \"argument\": " + argument;
        call += "}";
        PointerEventTrigger::Entry entry;
        // A FieldError raised by the codec passes through to the caller, which the test of
        // rejected data relies on.
        engine::FieldCodec<PointerEventTrigger::Entry>::Read(
            engine::Json::parse(R"({"eventID": "PointerDown", "callback": [)" + call + "]}"), entry, links);
        return entry;
    }
    Links links;
    CallProbe* probe = nullptr;
};

}  // namespace

TEST_F(BoundCalls, ACallTakesOneAuthoredArgumentOrThePointerRecord) {
    for (auto [method, argument] : std::vector<std::pair<std::string, std::string>>{
             {"Plain", ""}, {"Number", "3"}, {"Amount", "0.5"}, {"Amount", "2"}, {"Label", "\"hi\""},
             {"Flag", "true"}, {"Aim", "\"/Canvas\""}, {"Took", ""}})
        trigger->triggers().push_back(Entry(method, argument));
    // All eight entries answer PointerDown, so a single press makes every call in list order.
    // Amount appears twice to show that a whole number in the data, 2, is accepted for a float.
    Down({300, 300}, 4);
    EXPECT_EQ(probe->calls, (Lines{"plain", "int 3", "float 0.500000", "float 2.000000", "string hi", "bool true",
                                   "object Canvas", "pointer 4"}));
}

// Nothing is pressed here: reading alone must fail, so faulty data is caught at load and not at
// the first event.
TEST_F(BoundCalls, TheMethodAndItsArgumentAreCheckedWhenTheDataIsRead) {
    struct Case {
        const char* method;
        const char* argument;
        const char* message;  // part of the error
        const char* where;
    };
    // No value is converted to fit: 1.5 isn't rounded to an int, 1 isn't taken as true, and
    // 4294967296, which is 2 to the 32nd, is refused instead of wrapping to 0. The error points at
    // ".argument", except for an unknown method, which points at ".method".
    const Case cases[] = {
        {"Number", "\"zero\"", "FrameworkTest.CallProbe.Number takes an int, found a string", ".argument"},
        {"Number", "1.5", "takes an int", ".argument"},
        {"Number", "4294967296", "out of its range", ".argument"},
        {"Amount", "true", "takes a number", ".argument"},
        {"Flag", "1", "takes true or false", ".argument"},
        {"Label", "[]", "takes a string", ".argument"},
        {"Aim", "\"/Nowhere\"", "link to nothing: no object /Nowhere", ".argument"},
        {"Aim", "7", "takes an object link", ".argument"},
        {"Number", "", "needs an argument: an int", ".argument"},
        {"Plain", "1", "FrameworkTest.CallProbe.Plain takes no argument", ".argument"},
        {"Took", "1", "not an argument from data", ".argument"},
        {"Missing", "", "has no method \"Missing\"", ".method"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.argument);
        try {
            Entry(c.method, c.argument);
            ADD_FAILURE() << "accepted";
        } catch (const engine::FieldError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_EQ(e.where, std::string(".callback[0]") + c.where);
        }
    }
}

// Reads a bare PersistentCall instead of a trigger entry. The same method is accepted inside an
// entry, whose event hands over a pointer record; here no record exists to pass, so reading must
// throw.
TEST_F(BoundCalls, AButtonPassesNoRecordSoACallThatTakesOneIsRefused) {
    struct NoLinks final : engine::LoadContext {
        engine::Object* target;
        // Resolves any path to the surface, so the link can't be the cause of the error the test
        // expects.
        engine::Object* FindObject(std::string_view) override { return target; }
        const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
    } noLinks;
    noLinks.target = surface;
    engine::PersistentCall call;
    try {
        engine::FieldCodec<engine::PersistentCall>::Read(
            engine::Json::parse(R"({"target": "/S", "component": "FrameworkTest.CallProbe", "method": "Took"})"), call,
            noLinks);
        ADD_FAILURE() << "accepted";
    } catch (const engine::FieldError& e) {
        EXPECT_NE(std::string(e.what()).find("this event passes none"), std::string::npos) << e.what();
    }
}

TEST_F(BoundCalls, DumpsWriteTheArgumentAndACopiedCallLinksIntoTheCopy) {
    PointerEventTrigger::Entry entry = Entry("Aim", "\"/Canvas/Surface\"");
    engine::DumpContext dump;
    const engine::Json written = engine::FieldCodec<PointerEventTrigger::Entry>::Write(entry, dump);
    EXPECT_EQ(written["callback"][0]["argument"], "/Canvas/Surface");
    EXPECT_EQ(engine::FieldCodec<PointerEventTrigger::Entry>::Write(Entry("Number", "-2"), dump)["callback"][0]["argument"], -2);
    // A call without an argument is written without the key, matching what reading demands: Plain
    // refuses an argument.
    EXPECT_FALSE(engine::FieldCodec<PointerEventTrigger::Entry>::Write(Entry("Plain"), dump)["callback"][0].contains("argument"));

    // A copy of the hierarchy: the target and the object argument both move to the copy.
    engine::Object* copy = engine.CreateObject("Copy");
    CallProbe* copiedProbe = copy->AddComponent<CallProbe>();
    // Swaps the surface and its probe for their counterparts and returns everything else
    // unchanged, so links that lead outside the copied part would stay as they are.
    struct ToCopy final : engine::Remapper {
        engine::Object* from;
        engine::Object* to;
        engine::Component* fromProbe;
        engine::Component* toProbe;
        engine::Object* Map(engine::Object* o) const override { return o == from ? to : o; }
        engine::Component* Map(engine::Component* c) const override { return c == fromProbe ? toProbe : c; }
    } remap;
    remap.from = surface;
    remap.to = copy;
    remap.fromProbe = probe;
    remap.toProbe = copiedProbe;
    // Rewrites the entry in place, and the call is then invoked directly without a press. The
    // expected "object Copy" on the copied probe proves both moves: with the target alone remapped
    // it would read "object Surface", and with the argument alone the original probe would have
    // been called.
    engine::FieldCodec<PointerEventTrigger::Entry>::Remap(entry, remap);
    engine::PointerEventData record;
    entry.callback->Invoke(record);
    EXPECT_EQ(copiedProbe->calls, (Lines{"object Copy"}));
    EXPECT_TRUE(probe->calls.empty());
}
