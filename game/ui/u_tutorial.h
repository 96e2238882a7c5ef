#pragma once
// The tutorial hint: shown from the level's start until the first tap the level accepts, or
// until the level's end.
#include "engine/core/component.h"

class UTutorial final : public engine::Component {
public:
    void DisableTutorial();
    void OnLevelEnd(bool isVictory);

protected:
    void OnCreate() override;
};
