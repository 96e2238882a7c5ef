// The on-screen joystick: the base's radius from its rectangle and the canvas scale, set on
// the main touch pad; the knob follows the finger inside the base and stays on the rim
// outside it; both show at a press and vanish at the release. Driven by pointer events
// through the event system and the input manager's touch pad.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "framework/input/input_manager.h"
#include "framework/input/register_input_types.h"
#include "framework/input/touch_pad.h"
#include "joystick/joystick_base_controller.h"
#include "joystick/joystick_controller.h"
#include "joystick/non_drawing_graphic.h"
#include "joystick/register_joystick_types.h"

namespace js = Quillet::Runtime::InterfaceSystem;
using engine::Vec2;

namespace {

void ExpectAt(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

class Joystick : public ::testing::Test {
protected:
    void SetUp() override {
        Kobu::InputSystem::RegisterInputTypes();
        js::RegisterJoystickTypes();
        input.SetScreenSize({1080, 1920});  // scale 1.5 for a 720x1280 layout
        engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>()->pixelDragThreshold = 10;

        // Everything is built inactive and switched on at once, as a scene comes to life.
        root = engine.CreateObject("Ui");
        root->SetActive(false);
        engine::Object* canvas = engine.CreateObject("Canvas", &root->transform());
        canvas->AddComponent<engine::RectTransform>();
        canvas->AddComponent<engine::Canvas>();
        auto* scaler = canvas->AddComponent<engine::CanvasScaler>();
        scaler->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->matchWidthOrHeight = 0;

        engine::Object* padObject = Rect(canvas, "TouchPad", {0, 0}, {1, 1}, {0, 0});
        padObject->AddComponent<js::NonDrawingGraphic>();
        pad = padObject->AddComponent<Kobu::InputSystem::TouchPad>();

        engine::Object* baseObject = Rect(canvas, "Base", {0, 0}, {0, 0}, {200, 200});
        baseImage = baseObject->AddComponent<engine::Image>();
        baseImage->raycastTarget = false;
        base = baseObject->AddComponent<js::JoystickBaseController>();
        engine::Object* knobObject = Rect(baseObject, "Knob", {0.5f, 0.5f}, {0.5f, 0.5f}, {80, 80});
        knobImage = knobObject->AddComponent<engine::Image>();
        knobImage->raycastTarget = false;
        knobObject->AddComponent<js::JoystickController>();
        knob = knobObject->GetComponent<engine::RectTransform>();

        engine::Object* managerObject = engine.CreateObject("InputManager", &root->transform());
        auto* manager = managerObject->AddComponent<Kobu::InputSystem::InputManager>();
        Link(*manager, "mainTouchPad", padObject);
        Link(*manager, "eventTrigger", nullptr);
        root->SetActive(true);
        engine.Frame(0.02f);  // starts
    }

    engine::Object* Rect(engine::Object* parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 size) {
        engine::Object* o = engine.CreateObject(name, &parent->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = aMin;
        rt->anchorMax = aMax;
        rt->sizeDelta = size;
        return o;
    }
    static void Link(engine::Component& c, const char* field, engine::Object* target) {
        struct Links final : engine::LoadContext {
            engine::Object* target = nullptr;
            engine::Object* FindObject(std::string_view) override { return target; }
            const engine::Asset* LoadAsset(std::string_view, std::type_index) override { return nullptr; }
        } links;
        links.target = target;
        const engine::FieldInfo* f = c.Type()->FindField(field);
        f->read(engine::BasePointer(&c), target ? engine::Json("/x") : engine::Json(nullptr), links);
    }
    void Send(engine::PointerEvent::Kind k, Vec2 p, int id = 1) {
        input.Push({k, id, p, {}});
        engine.Frame(0.02f);
    }
    Vec2 KnobAt() const { return Vec2(knob->position()); }

    engine::Engine engine;
    engine::InputSystem input{engine};
    engine::Object* root = nullptr;
    Kobu::InputSystem::TouchPad* pad = nullptr;
    js::JoystickBaseController* base = nullptr;
    engine::Image* baseImage = nullptr;
    engine::Image* knobImage = nullptr;
    engine::RectTransform* knob = nullptr;
};

TEST_F(Joystick, TheRadiusComesFromTheBaseAndTheCanvasScale) {
    EXPECT_FLOAT_EQ(base->Radius(), 150.0f);
    EXPECT_FLOAT_EQ(base->SqrRadius(), 22500.0f);
    // The touch pad got the same radius: a drag of 150 px gives an output of length 1.
    using K = engine::PointerEvent::Kind;
    Send(K::Down, {400, 300});
    Send(K::Move, {550, 300});
    EXPECT_NEAR(input.virtualAxes().GetAxis("Horizontal"), 1.0f, 1e-5f);
}

TEST_F(Joystick, HiddenUntilAPressThenTheKnobFollowsInsideTheBase) {
    using K = engine::PointerEvent::Kind;
    EXPECT_EQ(baseImage->EffectiveAlpha(), 0.0f);
    EXPECT_EQ(knobImage->EffectiveAlpha(), 0.0f);
    Send(K::Down, {400, 300});
    EXPECT_EQ(baseImage->EffectiveAlpha(), 1.0f);
    EXPECT_EQ(knobImage->EffectiveAlpha(), 1.0f);
    ExpectAt(Vec2(base->Position()), {400, 300});
    ExpectAt(KnobAt(), {400, 300});
    Send(K::Move, {700, 300});  // outside the circle: on the rim towards the finger
    EXPECT_NEAR(KnobAt().x, 550, 1e-3f);
    EXPECT_NEAR(KnobAt().y, 300, 1e-3f);
    Send(K::Move, {400, 150});  // exactly on the rim
    EXPECT_NEAR(KnobAt().x, 400, 1e-3f);
    EXPECT_NEAR(KnobAt().y, 150, 1e-3f);
    Send(K::Move, {400, 200});  // inside: the knob is where the finger is
    EXPECT_NEAR(KnobAt().x, 400, 1e-3f);
    EXPECT_NEAR(KnobAt().y, 200, 1e-3f);
    Send(K::Move, {400 - 300, 300 - 400});  // down-left, 500 away: 150 along the same way
    EXPECT_NEAR(KnobAt().x, 400 - 90, 1e-3f);
    EXPECT_NEAR(KnobAt().y, 300 - 120, 1e-3f);
    ExpectAt(Vec2(base->Position()), {400, 300});  // the base stays
}

TEST_F(Joystick, ReleaseHidesBothAndTheNextPressShowsTheBaseThere) {
    using K = engine::PointerEvent::Kind;
    Send(K::Down, {400, 300});
    Send(K::Move, {450, 300});
    Send(K::Down, {900, 900}, 2);  // a second finger changes nothing
    ExpectAt(Vec2(base->Position()), {400, 300});
    Send(K::Up, {450, 300});
    EXPECT_EQ(baseImage->EffectiveAlpha(), 0.0f);
    EXPECT_EQ(knobImage->EffectiveAlpha(), 0.0f);
    Send(K::Up, {900, 900}, 2);
    Send(K::Down, {600, 800});
    EXPECT_EQ(baseImage->EffectiveAlpha(), 1.0f);
    ExpectAt(Vec2(base->Position()), {600, 800});
    ExpectAt(KnobAt(), {600, 800});
}

}  // namespace
