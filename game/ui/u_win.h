#pragma once
// The win panel. At a won level's end it shows its first child (the panel, authored
// inactive); the panel's button, bound to OnWinButtonClick in the scene data, raises the level
// counter and reloads "Gameplay" 0.14 s after the click. Only the first click counts: further
// clicks before the reload change nothing, so one click is one level up.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class StageManager;

class UWin final : public engine::Component {
public:
    static constexpr float kClickDelay = 0.14f;

    void OnLevelEnd(bool ifVictory);
    void OnWinButtonClick();
    void OnWinButtonClickDelayed();

    engine::Object* winObj() const { return winObj_.get(); }

    static void Reflect(engine::TypeBuilder<UWin>& t) {
        t.Method("OnWinButtonClick", &UWin::OnWinButtonClick)
            .Method("OnWinButtonClickDelayed", &UWin::OnWinButtonClickDelayed);
    }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Handle<StageManager> stageManager;
    engine::Handle<engine::Object> winObj_;
    bool clicked_ = false;
};
