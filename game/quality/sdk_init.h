#pragma once
// Sets up the tween library once, on creation: the one place where the game configures it.
// Killed tweens are recycled, tweens of destroyed targets stop silently (safe mode), and the
// library logs warnings and errors.
#include "engine/core/component.h"

class SDKInit final : public engine::Component {
protected:
    void OnCreate() override;
};
