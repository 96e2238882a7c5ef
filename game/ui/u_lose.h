#pragma once
// The lose panel. At a lost level's end it shows its first child (the panel, authored
// inactive); the panel's button, bound to OnLoseButtonClick in the scene data, reloads
// "Gameplay" for the same level 0.14 s after the click. Only the first click counts. The
// panel's reason line says in a few words what lost the level (the stage's fail cause).
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"

class StageManager;

class ULose final : public engine::Component {
public:
    static constexpr float kClickDelay = 0.14f;

    engine::Handle<engine::Text> reasonText;
    std::string outOfLivesText;     // the knife's lives ran out
    std::string tooManyPassedText;  // too many objects got past

    void OnLevelEnd(bool ifVictory);
    void OnLoseButtonClick();
    void OnLoseButtonClickDelayed();

    engine::Object* loseObj() const { return loseObj_.get(); }

    static void Reflect(engine::TypeBuilder<ULose>& t) {
        t.Field("reasonText", &ULose::reasonText)
            .Field("outOfLivesText", &ULose::outOfLivesText)
            .Field("tooManyPassedText", &ULose::tooManyPassedText)
            .Method("OnLoseButtonClick", &ULose::OnLoseButtonClick)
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
