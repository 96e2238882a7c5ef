#pragma once
// The panel that asks "Quit the level?" when the player presses Esc in the middle of a level.
// Play holds still while it shows (the time scale is 0; the interface keeps moving on real
// time). Yes quits the game; No, or Esc again, closes the panel and play goes on.
#include "engine/core/component.h"
#include "engine/core/reflect.h"

class UQuitConfirm final : public engine::Component {
public:
    void Yes();
    void No();

    // The panel in the active scene, if one is open.
    static UQuitConfirm* Open();
    // Whether Esc now interrupts a level: the gameplay scene's level has started (the menu is
    // gone) and has not ended.
    static bool LevelInPlay();

    static void Reflect(engine::TypeBuilder<UQuitConfirm>& t) {
        t.Method("Yes", &UQuitConfirm::Yes).Method("No", &UQuitConfirm::No);
    }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    float heldTimeScale_ = 1.0f;
    bool holding_ = false;
};
