// Pick-up items: a new press casts a ray from the manager's camera; every item on layer 8
// along it is picked (logs "Picked Up", plays its animation group 0) and raises the event.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"
#include "framework/animations/tween_append_sequence.h"
#include "game/core/register_game_types.h"
#include "game/physics/pick_able_ingredient.h"
#include "game/physics/pick_up_able_manager.h"

namespace {

// Resolves "/Path" links of fields set below from a table, as the scene loader does.
class Links final : public engine::LoadContext {
public:
    std::map<std::string, engine::Object*, std::less<>> objects;
    engine::Object* FindObject(std::string_view path) override {
        auto it = objects.find(path);
        return it == objects.end() ? nullptr : it->second;
    }
    const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
};

template <class T>
void SetFields(T& c, const engine::Json& fields, engine::LoadContext& ctx) {
    const engine::TypeInfo* type = engine::TypeRegistry::Global().Find<T>();
    for (auto it = fields.begin(); it != fields.end(); ++it)
        type->FindField(it.key())->read(engine::BasePointer(&c), it.value(), ctx);
}

class PickUps : public ::testing::Test {
protected:
    PickUps() {
        RegisterGameTypes();
        input.SetScreenSize(engine::Vec2(720, 1280));
    }

    // An item on `layer` at (x, 0, z) in front of the camera; an ingredient carries a
    // script-controlled animation whose group 0 scales it to 2.
    engine::Object* Item(const std::string& name, float x, float z, int layer, bool ingredient) {
        auto proto = std::make_unique<engine::Object>(name);
        proto->layer = layer;
        proto->transform().localPosition = engine::Vec3(x, 0, z);
        proto->AddComponent<engine::BoxCollider>();
        if (ingredient) {
            Links links;
            links.objects["/Self"] = proto.get();
            SetFields(*proto->AddComponent<Kobu::Animations::TweenAppendSequence>(),
                      engine::Json{{"controlableByScript", true},
                                   {"hasScale", true},
                                   {"_useDefaultClickAnim", false},
                                   {"_animationsSequence",
                                    {{{"animationsSimultanious",
                                       {{{"animType", 0}, {"Ease", 1}, {"changeVector", {2, 2, 2}}, {"duration", 0.2}}}}}}}},
                      links);
            SetFields(*proto->AddComponent<PickAbleIngredient>(), engine::Json{{"_animator", "/Self"}}, links);
        } else {
            proto->AddComponent<IPickUpAbleItem>();
        }
        engine::Object* o = engine.Instantiate(*proto);
        protos.push_back(std::move(proto));
        return o;
    }

    void Press(engine::PointerEvent::Kind kind, engine::Vec2 at = engine::Vec2(360, 640), int pointerId = 0) {
        Push(kind, at, pointerId);
        engine.Frame(0.02f);
    }
    void Push(engine::PointerEvent::Kind kind, engine::Vec2 at, int pointerId) {
        engine::PointerEvent e;
        e.kind = kind;
        e.pointerId = pointerId;
        e.position = at;
        input.Push(e);
    }

    PickUpAbleManager* Picker(engine::Object* camera) {
        auto proto = std::make_unique<engine::Object>("Picker");
        Links links;
        links.objects["/Camera"] = camera;
        SetFields(*proto->AddComponent<PickUpAbleManager>(), engine::Json{{"_camera", "/Camera"}}, links);
        PickUpAbleManager* manager = engine.Instantiate(*proto)->GetComponent<PickUpAbleManager>();
        protos.push_back(std::move(proto));
        return manager;
    }

    engine::Engine engine;
    engine::InputSystem input{engine};
    engine::PhysicsWorld physics;
    engine::TweenSystem tweens;
    std::vector<std::unique_ptr<engine::Object>> protos;
};

}  // namespace

TEST_F(PickUps, APressPicksEveryItemOnLayer8AlongItsRayAndOnlyNewPressesCount) {
    engine::Object* camera = engine.CreateObject("Camera");
    camera->AddComponent<engine::Camera>();
    engine::Object* near = Item("Near", 0, 5, 8, true);
    engine::Object* far = Item("Far", 0, 9, 8, false);
    Item("OtherLayer", 0, 3, 0, false);
    Item("Aside", 6, 5, 8, false);

    auto proto = std::make_unique<engine::Object>("Picker");
    Links links;
    links.objects["/Camera"] = camera;
    SetFields(*proto->AddComponent<PickUpAbleManager>(), engine::Json{{"_camera", "/Camera"}}, links);
    PickUpAbleManager* manager = engine.Instantiate(*proto)->GetComponent<PickUpAbleManager>();
    std::vector<Temp> picks;
    manager->OnIngredientClick.Add([&](Temp t) { picks.push_back(t); });
    engine.Frame(0.02f);  // colliders reach the physics world

    engine::LogCapture log;
    Press(engine::PointerEvent::Kind::Down);
    EXPECT_EQ(picks, (std::vector<Temp>{Temp::Something, Temp::Something})) << "both items on layer 8 along the ray";
    EXPECT_EQ(log.Count("Picked Up"), 2);
    Press(engine::PointerEvent::Kind::Move, engine::Vec2(361, 640));
    EXPECT_EQ(picks.size(), 2u) << "a press that only continues picks nothing";
    for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
    EXPECT_FLOAT_EQ(near->transform().localScale.x, 2.0f) << "the ingredient played its group 0";
    EXPECT_EQ(far->transform().localScale.x, 1.0f);

    Press(engine::PointerEvent::Kind::Up);
    Press(engine::PointerEvent::Kind::Down);
    EXPECT_EQ(picks.size(), 4u) << "items keep no picked state";
    engine.Frame(0.02f);
    EXPECT_LT(near->transform().localScale.x, 2.0f) << "the animation restarts from the standard scale";

    Press(engine::PointerEvent::Kind::Up);
    Press(engine::PointerEvent::Kind::Down, engine::Vec2(10, 10));
    EXPECT_EQ(picks.size(), 4u) << "a ray past the items picks nothing";
}

TEST_F(PickUps, EveryNewTouchPicksWhateverFingerItIs) {
    // On a touch screen the window numbers fingers from 1 and drops the mouse events the system
    // makes from them, so pointer 0 never goes down there.
    engine::Object* camera = engine.CreateObject("Camera");
    camera->AddComponent<engine::Camera>();
    Item("Centre", 0, 5, 8, false);
    Item("Aside", 1.5f, 5, 8, false);
    std::vector<Temp> picks;
    Picker(camera)->OnIngredientClick.Add([&](Temp t) { picks.push_back(t); });
    engine.Frame(0.02f);

    Press(engine::PointerEvent::Kind::Down, engine::Vec2(360, 640), 3);
    EXPECT_EQ(picks.size(), 1u) << "a finger's touch picks";
    Press(engine::PointerEvent::Kind::Move, engine::Vec2(362, 640), 3);
    EXPECT_EQ(picks.size(), 1u) << "a finger that only moves picks nothing";

    // Two fingers landing in one frame: each touch casts its own ray.
    // The screen x of (1.5, 0, 5) for the default camera: 60 degrees vertical on 720 x 1280.
    const float nx = (1.5f / 5.0f) / (std::tan(glm::radians(30.0f)) * 720.0f / 1280.0f);
    const engine::Vec2 aside((nx + 1.0f) * 0.5f * 720.0f, 640);
    Push(engine::PointerEvent::Kind::Down, engine::Vec2(360, 640), 1);
    Push(engine::PointerEvent::Kind::Down, aside, 10);
    engine.Frame(0.02f);
    EXPECT_EQ(picks.size(), 3u) << "both new touches of the frame pick";
}
