#pragma once
// A fixture with an engine, an input service of a given screen size, and helpers that build
// canvases and rectangles by code; a component that writes every pointer notification it
// gets to a journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_event_data.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/register_ui_types.h"

namespace uitest {

struct ElementSpec {
    engine::Vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, position{0.0f}, size{100.0f};
};

class UiTest : public ::testing::Test {
protected:
    UiTest() { engine::RegisterUiTypes(); }

    engine::Canvas* MakeCanvas(const std::string& name, int sortingOrder = 0) {
        engine::Object* o = engine.CreateObject(name);
        o->AddComponent<engine::RectTransform>();
        auto* c = o->AddComponent<engine::Canvas>();
        c->sortingOrder = sortingOrder;
        return c;
    }
    engine::CanvasScaler* AddScaler(engine::Canvas* c, float match) {
        auto* s = c->object().AddComponent<engine::CanvasScaler>();
        s->uiScaleMode = engine::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        s->referenceResolution = {720, 1280};
        s->matchWidthOrHeight = match;
        return s;
    }
    engine::RectTransform* MakeRect(engine::Object* parent, const std::string& name, const ElementSpec& s) {
        engine::Object* o = engine.CreateObject(name, &parent->transform());
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = s.anchorMin;
        rt->anchorMax = s.anchorMax;
        rt->pivot = s.pivot;
        rt->anchoredPosition = s.position;
        rt->sizeDelta = s.size;
        return rt;
    }
    // A rectangle with a plain image: a raycast target.
    engine::Image* MakeImage(engine::Object* parent, const std::string& name, const ElementSpec& s) {
        return MakeRect(parent, name, s)->object().AddComponent<engine::Image>();
    }

    engine::Engine engine;
    engine::InputSystem input{engine};
};

std::vector<std::string>& Journal();
std::vector<std::string> TakeJournal();

// Writes "name.Kind(pointer)" for each notification; "name.Kind" for the first pointer (0).
class PointerJournal final : public engine::Component,
                             public engine::IPointerEnterHandler,
                             public engine::IPointerExitHandler,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IPointerClickHandler,
                             public engine::IInitializePotentialDragHandler,
                             public engine::IBeginDragHandler,
                             public engine::IDragHandler,
                             public engine::IEndDragHandler,
                             public engine::IDropHandler,
                             public engine::IScrollHandler {
public:
    void OnPointerEnter(engine::PointerEventData& e) override { Note("Enter", e); }
    void OnPointerExit(engine::PointerEventData& e) override { Note("Exit", e); }
    void OnPointerDown(engine::PointerEventData& e) override { Note("Down", e); }
    void OnPointerUp(engine::PointerEventData& e) override { Note("Up", e); }
    void OnPointerClick(engine::PointerEventData& e) override { Note("Click", e); }
    void OnInitializePotentialDrag(engine::PointerEventData& e) override { Note("InitDrag", e); }
    void OnBeginDrag(engine::PointerEventData& e) override { Note("BeginDrag", e); }
    void OnDrag(engine::PointerEventData& e) override { Note("Drag", e); }
    void OnEndDrag(engine::PointerEventData& e) override { Note("EndDrag", e); }
    void OnDrop(engine::PointerEventData& e) override { Note("Drop", e); }
    void OnScroll(engine::PointerEventData& e) override { Note("Scroll", e); }

private:
    void Note(const char* kind, const engine::PointerEventData& e) {
        std::string line = object().name + "." + kind;
        if (e.pointerId != 0) line += "(" + std::to_string(e.pointerId) + ")";
        Journal().push_back(line);
    }
};

// Only presses and clicks: a handler that does not take drags.
class ClickOnly final : public engine::Component, public engine::IPointerDownHandler, public engine::IPointerClickHandler {
public:
    void OnPointerDown(engine::PointerEventData&) override { Journal().push_back(object().name + ".Down"); }
    void OnPointerClick(engine::PointerEventData&) override { Journal().push_back(object().name + ".Click"); }
};

}  // namespace uitest
