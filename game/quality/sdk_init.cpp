#include "game/quality/sdk_init.h"

#include "engine/tween/tween_settings.h"

void SDKInit::OnCreate() {
    engine::TweenSettings settings;
    settings.recycle = true;
    settings.safeMode = true;
    settings.log = engine::LogBehaviour::Default;
    engine::tween::Init(settings);
}
