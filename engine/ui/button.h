#pragma once
// A button: a click (press and release on it) calls its onClick list, bound in data, and
// raises OnClick for code, while it is interactable (and no canvas group above says
// otherwise). It tints its target graphic: pressedColor while a press on it is held and the
// pointer is over it, disabledColor while not interactable, normalColor otherwise.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/graphic.h"
#include "engine/ui/persistent_call.h"
#include "engine/ui/pointer_event_data.h"

namespace engine {

class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;  // empty: the Graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<PersistentCall> onClick;

    Event<> OnClick;

    // Interactable here and in every canvas group above, and active and enabled.
    bool IsInteractable() const;
    // Whether the button shows pressed now.
    bool isPressed() const { return pressed_ && over_; }
    // A click that comes from elsewhere than a pointer (a key that stands for the button):
    // what a click on it does, while it is interactable. False when it is not.
    bool Click();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnPointerEnter(PointerEventData& e) override;
    void OnPointerExit(PointerEventData& e) override;

    static void Reflect(TypeBuilder<Button>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;

private:
    void ApplyTint();
    Graphic* target() const;

    bool pressed_ = false;
    bool over_ = false;
    int pressPointer_ = 0;
    bool appliedInteractable_ = true;
    Color applied_{-1, -1, -1, -1};
};

}  // namespace engine
