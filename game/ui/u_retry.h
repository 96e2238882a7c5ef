#pragma once
// The in-play widget: shown while the level runs, switched off at the level's end. What it
// shows (and any control on it) is authored in the scene data.
#include "engine/core/component.h"

class URetry final : public engine::Component {
public:
    void OnLevelEnd(bool isVictory);

protected:
    void OnCreate() override;
};
