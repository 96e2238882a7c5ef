#pragma once
// The result score line. At every level's end it writes "SCORE: " and the level's score (the
// total the score HUD passed to the stage progress manager) and shows its first child, the
// result panel, authored inactive.
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/text.h"

class StageProgressManager;

class UResultScore final : public engine::Component {
public:
    engine::Handle<engine::Text> scoreNumberText;  // editor field

    void OnLevelEnd(bool isVictory);
    engine::Object* rootObj() const { return rootObj_.get(); }

    static void Reflect(engine::TypeBuilder<UResultScore>& t) {
        t.Field("scoreNumberText", &UResultScore::scoreNumberText);
    }

protected:
    void OnCreate() override;

private:
    engine::Handle<engine::Object> rootObj_;
    engine::Handle<StageProgressManager> stageProgressManager;
};
