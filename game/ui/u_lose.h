#pragma once
// The lose panel. At a lost level's end it shows its first child (the panel, authored
// inactive); the panel's button, bound to OnLoseButtonClick in the scene data, reloads
// "Gameplay" for the same level 0.14 s after the click. Only the first click counts.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"

class StageManager;

class ULose final : public engine::Component {
public:
    static constexpr float kClickDelay = 0.14f;

    void OnLevelEnd(bool ifVictory);
    void OnLoseButtonClick();
    void OnLoseButtonClickDelayed();

    engine::Object* loseObj() const { return loseObj_.get(); }

    static void Reflect(engine::TypeBuilder<ULose>& t) {
        t.Method("OnLoseButtonClick", &ULose::OnLoseButtonClick)
            .Method("OnLoseButtonClickDelayed", &ULose::OnLoseButtonClickDelayed);
    }

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Handle<StageManager> stageManager;
    engine::Handle<engine::Object> loseObj_;
    bool clicked_ = false;
};
