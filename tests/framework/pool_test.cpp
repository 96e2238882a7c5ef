// The pool: idle units come back oldest first; with none idle a template is copied.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "framework/singleton/pool.h"

namespace {

// Judges the pool by what its units record: a Unit counts the Off and Reset calls it receives, and
// its label tells a copy of the template from a unit made by hand. The fixture registers the
// component types, builds one template with a Unit on its root and puts a pool into a fresh
// engine. A test then adds units of its own or links templates through the pool's reflected field,
// asks for a unit with Get, and checks which object came back, its counters, scale and parent, and
// what was logged.
class Unit : public engine::Component, public Kobu::IPoolable {
public:
    std::string label;
    int offs = 0, resets = 0;  // not registered: a copy starts at 0

    Kobu::UnitType Type() const override { return Kobu::UnitType::Cell; }
    engine::Transform* Transform() override { return &transform(); }
    // Pool::Add calls this once per unit, so a copy that was never added is handed out with the
    // count still at 0.
    void Off() override { ++offs; }
    void Reset() override { ++resets; }

    // A registered field is carried over to a copy, which is how a test recognises a unit made
    // from a template by its label.
    static void Reflect(engine::TypeBuilder<Unit>& t) { t.Field("label", &Unit::label); }
};

// Poolable, of the same unit type, but not a Unit.
class OtherUnit final : public Unit {};

// Not poolable: stands before the unit on a template's root.
class Plain final : public engine::Component {};

// Resolves the pool's template links the way the asset database does, from a table.
class Templates final : public engine::LoadContext {
public:
    // The transparent comparison lets find take a string_view without building a string. The table
    // holds plain pointers and owns no template.
    std::map<std::string, const engine::Template*, std::less<>> byPath;
    engine::Object* FindObject(std::string_view) override { return nullptr; }
    // The requested type is not looked at, and an unknown path throws instead of giving null.
    const engine::Asset* LoadAsset(std::string_view path, std::type_index) override {
        auto it = byPath.find(path);
        if (it == byPath.end()) throw engine::FieldError("no such file");
        return it->second;
    }
};

class PoolTest : public ::testing::Test {
protected:
    // The registry is global while the fixture is built anew for every test, so the same
    // registrations are made again each time.
    PoolTest() {
        auto& r = engine::TypeRegistry::Global();
        r.Component<Kobu::Pool>("Pool");
        r.Component<Unit>("PoolTest.Unit");
        r.Component<OtherUnit>("PoolTest.OtherUnit");
        r.Component<Plain>("PoolTest.Plain");

        prefab.root = std::make_unique<engine::Object>("UnitPrefab");
        // A scale of 2 is asked for by no test, so a copy that kept its template's scale can be
        // told from a unit that took the requested one.
        prefab.root->transform().localScale = engine::Vec3(2.0f);
        prefab.root->AddComponent<Unit>()->label = "from template";
        templates.byPath["templates/unit.json"] = &prefab;

        pool = engine.CreateObject("Pool")->AddComponent<Kobu::Pool>();
    }

    // Sets the editor list of templates as a data file would.
    void SetTemplates(const engine::Json& links) {
        // Goes through the registered reader of the field rather than setting the pool directly,
        // so the resolving of links through the load context is tested too.
        const engine::FieldInfo* f = engine::TypeRegistry::Global().Find<Kobu::Pool>()->FindField("IPullablePrefabs");
        ASSERT_NE(f, nullptr);
        f->read(engine::BasePointer(static_cast<engine::Component*>(pool)), links, templates);
    }

    Unit* NewUnit(const std::string& name) {
        Unit* u = engine.CreateObject(name)->AddComponent<Unit>();
        u->label = name;
        return u;
    }

    engine::Engine engine;
    engine::Template prefab;
    Templates templates;
    // Not owned here: the component sits on an object created by the engine above.
    Kobu::Pool* pool = nullptr;
};

}  // namespace

TEST_F(PoolTest, UnitsComeBackInTheOrderTheyWereAdded) {
    Unit* a = NewUnit("a");
    Unit* b = NewUnit("b");
    pool->Add(*a);
    pool->Add(*b);
    // Add itself switches the unit off; the test never calls Off.
    EXPECT_EQ(a->offs, 1);
    EXPECT_EQ(b->offs, 1);

    // Both units match the type, so only the order of adding decides: a went in first and comes
    // out first. Each Get resets the unit it hands out, once.
    EXPECT_EQ(pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), a);
    EXPECT_EQ(pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), b);
    EXPECT_EQ(a->resets, 1);
    EXPECT_EQ(b->resets, 1);
}

TEST_F(PoolTest, WithNoIdleUnitATemplateIsCopiedAndReset) {
    SetTemplates({"templates/unit.json"});
    Unit* made = pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(5.0f), nullptr);
    ASSERT_NE(made, nullptr);
    // The caller must get a copy; handing out the template's own component would let a game change
    // the template.
    EXPECT_NE(made, prefab.root->GetComponent<Unit>());
    EXPECT_FALSE(made->object().IsPrototype());
    EXPECT_EQ(made->label, "from template");
    EXPECT_EQ(made->resets, 1);
    // A copy is reset like a reused unit, but it never went through Add, so Off was not called on
    // it.
    EXPECT_EQ(made->offs, 0);
    // The scale of 5 that was asked for is not applied: the copy keeps the template's 2.
    EXPECT_EQ(made->transform().localScale, engine::Vec3(2.0f));
}

TEST_F(PoolTest, ATemplateLinkFindsThePoolableWhereverItStandsOnTheRoot) {
    engine::Template mixed;
    mixed.root = std::make_unique<engine::Object>("Mixed");
    mixed.root->AddComponent<Plain>();
    mixed.root->AddComponent<Plain>();
    // Two components that are not poolable stand before the unit, so a link that took just the
    // first component of the root would miss it.
    mixed.root->AddComponent<Unit>()->label = "third";
    templates.byPath["templates/mixed.json"] = &mixed;
    engine::LogCapture log;
    SetTemplates({"templates/mixed.json"});
    Unit* made = pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr);
    // On failure the first logged line is shown as the reason; the check for an empty log keeps
    // the index valid.
    ASSERT_NE(made, nullptr) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    EXPECT_EQ(made->label, "third");
    EXPECT_FALSE(log.Contains("prefab not found"));

    engine::Template none;
    none.root = std::make_unique<engine::Object>("None");
    none.root->AddComponent<Plain>();
    templates.byPath["templates/none.json"] = &none;
    const engine::FieldInfo* f = engine::TypeRegistry::Global().Find<Kobu::Pool>()->FindField("IPullablePrefabs");
    // The path is in the table, so the error does not come from LoadAsset: a root without a
    // poolable component is refused while the link is read, not later when a unit is asked for.
    EXPECT_THROW(f->read(engine::BasePointer(static_cast<engine::Component*>(pool)), engine::Json::array({"templates/none.json"}),
                         templates),
                 engine::FieldError);
}

TEST_F(PoolTest, UnderAParentAReusedUnitTakesTheScaleAndANewCopyKeepsItsOwn) {
    SetTemplates({"templates/unit.json"});
    engine::Object* parent = engine.CreateObject("Parent");
    parent->transform().localPosition = {10, 0, 0};

    Unit* idle = NewUnit("idle");
    idle->transform().localPosition = {1, 2, 3};
    pool->Add(*idle);
    Unit* reused = pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(3.0f), &parent->transform());
    ASSERT_EQ(reused, idle);
    EXPECT_EQ(reused->object().parent(), parent);
    EXPECT_EQ(reused->transform().localScale, engine::Vec3(3.0f));
    // The world position is kept when the parent changes: under a parent moved by 10 along x, a
    // unit at (1, 2, 3) needs a local position of about (-9, 2, 3). The comparison leaves room for
    // rounding.
    const engine::Vec3 kept = reused->transform().position();
    EXPECT_NEAR(kept.x, 1.0f, 1e-5f);
    EXPECT_NEAR(kept.y, 2.0f, 1e-5f);
    EXPECT_NEAR(kept.z, 3.0f, 1e-5f);

    // The idle list is empty by now, so this request copies the template. The copy goes under the
    // same parent but stays at scale 2, where the reused unit took the 3.
    Unit* made = pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(3.0f), &parent->transform());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, idle);
    EXPECT_EQ(made->object().parent(), parent);
    EXPECT_EQ(made->transform().localScale, engine::Vec3(2.0f));
}

TEST_F(PoolTest, WithNeitherIdleUnitNorMatchingTemplateItWarnsAndGivesNone) {
    struct Case {
        const char* name;
        engine::Json templates;
    };
    // In the second case the template's unit has the right unit type, Cell, but is a Unit and not
    // an OtherUnit, so the type value alone must not be enough.
    for (const Case& c : {Case{"no templates", engine::Json::array()},
                          Case{"only a template of another class", engine::Json::array({"templates/unit.json"})}}) {
        SCOPED_TRACE(c.name);
        SetTemplates(c.templates);
        // Opened after the templates are set, so the single line counted below comes from Get.
        engine::LogCapture log;
        EXPECT_EQ(pool->Get<OtherUnit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), nullptr);
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Warning);
        EXPECT_EQ(log.Lines()[0].text, "prefab not found");
    }
}

TEST_F(PoolTest, AnIdleUnitOfAnotherClassIsHandedOutAsNone) {
    Unit* a = NewUnit("a");
    pool->Add(*a);
    // The idle unit is chosen by its unit type, so a is taken from the list and reset although it
    // is no OtherUnit; the caller gets null and a does not go back.
    EXPECT_EQ(pool->Get<OtherUnit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), nullptr);
    EXPECT_EQ(a->resets, 1);
    // It has left the idle list.
    engine::LogCapture log;
    // No template is linked in this test, so an empty idle list shows as null together with the
    // warning.
    EXPECT_EQ(pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), nullptr);
    EXPECT_TRUE(log.Contains("prefab not found"));
}

TEST_F(PoolTest, AUnitDestroyedWhileIdleIsSkipped) {
    Unit* a = NewUnit("a");
    Unit* b = NewUnit("b");
    pool->Add(*a);
    pool->Add(*b);
    engine::Destroy(&a->object());
    // Destruction takes effect at the end of the frame, so one has to pass before a is really gone
    // and the pool has to step over it to reach b.
    engine.Frame(0.02f);
    EXPECT_EQ(pool->Get<Unit>(Kobu::UnitType::Cell, engine::Vec3(1.0f), nullptr), b);
}

TEST_F(PoolTest, ThePoolIsASceneSingleton) {
    EXPECT_EQ(Kobu::Pool::Instance(), pool);
    engine.CreateObject("Second")->AddComponent<Kobu::Pool>();
    // Checked before any frame runs, so the second pool must not take over even for the time until
    // it is removed.
    EXPECT_EQ(Kobu::Pool::Instance(), pool);
}
