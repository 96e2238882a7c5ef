#pragma once
// A pointer surface that follows one pointer at a time from its press to its release, tells
// its subscribers about that pointer's press, drags and release, and writes the pointer's
// offset from a centre, as a two-axis value, into two named virtual axes of the input
// service. The output's length is (offset / radius)²: one radius gives 1, two radii 4 (not
// clamped); offsets under the event system's drag threshold count as 0, per axis. Swipe
// style measures each frame's movement instead of the offset from the press.
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/input/virtual_axes.h"
#include "engine/ui/enum_names.h"
#include "engine/ui/pointer_event_data.h"

namespace Kobu::InputSystem {

class TouchPad final : public engine::Component,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
public:
    enum class AxisOption { Both, OnlyHorizontal, OnlyVertical };
    enum class ControlStyle { Absolute, Relative, Swipe };

    AxisOption axesToUse = AxisOption::Both;
    ControlStyle controlStyle = ControlStyle::Absolute;
    std::string horizontalAxisName = "Horizontal";
    std::string verticalAxisName = "Vertical";
    float Xsensitivity = 1.0f;  // editor fields nothing reads
    float Ysensitivity = 1.0f;

    engine::Subscription AddOnDown(const engine::Tracked* owner, std::function<void(engine::PointerEventData&)> fn) {
        return onDown.Add(owner, std::move(fn));
    }
    engine::Subscription AddOnDrag(const engine::Tracked* owner, std::function<void(engine::PointerEventData&)> fn) {
        return onDrag.Add(owner, std::move(fn));
    }
    engine::Subscription AddOnUp(const engine::Tracked* owner, std::function<void(engine::PointerEventData&)> fn) {
        return onUp.Add(owner, std::move(fn));
    }
    void RemoveOnDown(engine::Subscription id) { onDown.Remove(id); }
    void RemoveOnDrag(engine::Subscription id) { onDrag.Remove(id); }
    void RemoveOnUp(engine::Subscription id) { onUp.Remove(id); }

    // The drag distance in screen pixels that gives an output of length 1 (0: no output).
    void SetRadius(float radius);
    void UpdateCenter(engine::Vec2 position) { m_Center = engine::Vec3(position, 0.0f); }

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

    bool dragging() const { return m_Dragging; }
    int trackedPointerId() const { return m_Id; }
    engine::Vec3 center() const { return m_Center; }
    // The last value written to the axes.
    engine::Vec2 output() const { return output_; }

    static void Reflect(engine::TypeBuilder<TouchPad>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void UpdateVirtualAxes(engine::Vec2 value);
    engine::Vec2 TrackedPosition() const;

    engine::Event<engine::PointerEventData&> onDown, onUp, onDrag;
    bool m_UseX = false, m_UseY = false;
    std::shared_ptr<engine::VirtualAxis> m_HorizontalVirtualAxis, m_VerticalVirtualAxis;
    bool m_Dragging = false;
    int m_Id = -1;
    std::optional<engine::PointerEventData> eventData;
    engine::Vec2 m_PreviousTouchPos{0.0f};
    float oneDivSqrRadius = 0.0f;
    engine::Vec3 m_Center{0.0f};
    engine::Vec2 output_{0.0f};
    bool warnedNoEventSystem_ = false;
};

}  // namespace Kobu::InputSystem

namespace engine {
ENGINE_NAMED_ENUM_CODEC(Kobu::InputSystem::TouchPad::AxisOption, "Both", "OnlyHorizontal", "OnlyVertical");
ENGINE_NAMED_ENUM_CODEC(Kobu::InputSystem::TouchPad::ControlStyle, "Absolute", "Relative", "Swipe");
}  // namespace engine
