#pragma once
// An engine with an input service, an event system and a full-screen canvas element, for the
// input framework's pointer components; pointer events go through the real event system.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace inputtest {

class PointerFixture : public ::testing::Test {
protected:
    PointerFixture() {
        input.SetScreenSize({720, 1280});
        events = engine.CreateObject("EventSystem")->AddComponent<engine::EventSystem>();
        engine::Object* c = engine.CreateObject("Canvas");
        c->AddComponent<engine::RectTransform>();
        c->AddComponent<engine::Canvas>();
        canvas = c;
    }
    // A full-screen raycast target under the canvas.
    engine::Object* Surface(const std::string& name) {
        engine::Object* o = engine.CreateObject(name, &canvas->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        rt->sizeDelta = {0, 0};
        o->AddComponent<engine::Image>();
        return o;
    }
    void Send(engine::PointerEvent::Kind k, engine::Vec2 p, int id = 1) {
        input.Push({k, id, p, {}});
        engine.Frame(0.02f);
    }
    void Down(engine::Vec2 p, int id = 1) { Send(engine::PointerEvent::Kind::Down, p, id); }
    void Move(engine::Vec2 p, int id = 1) { Send(engine::PointerEvent::Kind::Move, p, id); }
    void Up(engine::Vec2 p, int id = 1) { Send(engine::PointerEvent::Kind::Up, p, id); }

    engine::Engine engine;
    engine::InputSystem input{engine};
    engine::EventSystem* events = nullptr;
    engine::Object* canvas = nullptr;
};

}  // namespace inputtest
