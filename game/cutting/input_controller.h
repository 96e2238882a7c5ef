#pragma once
// The level's tap source. A full-screen touch area calls OnTapDown through a call bound in the
// scene data; nothing in the game calls it directly. A tap counts only while the stage manager
// accepts taps and is not the press that starts play from a track held under the menu (the
// flow controller says which), and once the level has ended the controller's object goes
// inactive, so a bound call no longer reaches it at all.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class StageManager;
class StageProgressManager;

class InputController final : public engine::Component {
public:
    // Raises the level's tap event while taps are accepted; drops the tap otherwise.
    void OnTapDown();

    static void Reflect(engine::TypeBuilder<InputController>& t) {
        t.Method("OnTapDown", &InputController::OnTapDown);
    }

protected:
    void OnCreate() override;

private:
    void OnLevelEnd(bool ifVictory);

    engine::Handle<StageManager> stageManager;
    engine::Handle<StageProgressManager> stageProgressManager;
};
