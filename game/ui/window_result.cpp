#include "game/ui/window_result.h"

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "framework/cameras/camera_manager.h"
#include "game/core/game_manager.h"
#include "game/core/player_settings.h"

using Kobu::CameraSystem::CameraManager;

void Window_Result::Reflect(engine::TypeBuilder<Window_Result>& t) {
    t.Base(engine::TypeRegistry::Global().Component<WindowBase>("WindowBase"))
        .Header("SetUp")
        .Field("hideGameplay", &Window_Result::hideGameplay)
        .Header("ResultHolders")
        .Field("_winHolder", &Window_Result::_winHolder)
        .Field("_winButton", &Window_Result::_winButton)
        .Field("_loseHolder", &Window_Result::_loseHolder)
        .Field("_loseButton", &Window_Result::_loseButton)
        .Field("_scoreTextHolder", &Window_Result::_scoreTextHolder)
        .Field("_scoreText", &Window_Result::_scoreText)
        .Field("winParticles", &Window_Result::winParticles)
        .Field("loseParticles", &Window_Result::loseParticles)
        .Method("GoToGamePlay", &Window_Result::GoToGamePlay);
}

void Window_Result::OnStart() {
    CameraManager* cams = CameraManager::Instance();
    if (hideGameplay && cams) {
        // The result camera no longer draws over the gameplay camera: it renders on its own.
        if (engine::Camera* data = cams->GameplayCameraData()) data->cameraStack.clear();
        if (engine::Camera* data = cams->ResultCameraData()) data->renderType = engine::CameraRenderType::Base;
    }
    WindowBase::OnStart();
}

void Window_Result::Show() {
    CameraManager* cams = CameraManager::Instance();
    if (cams && cams->ResultCamera()) cams->ResultCamera()->SetEnabled(true);
    if (hideGameplay && cams && cams->GameplayCamera()) cams->GameplayCamera()->SetEnabled(false);
    WindowBase::Show();

    GameManager* gm = GameManager::Instance();
    const bool won = gm && gm->Won();
    if (_winHolder) _winHolder->SetActive(won);
    if (_loseHolder) _loseHolder->SetActive(!won);
    engine::Button* button = won ? _winButton.get() : _loseButton.get();
    engine::Subscription& click = won ? winClick_ : loseClick_;
    if (button && click == 0) click = button->OnClick.Add(this, &Window_Result::GoToGamePlay);
    if (!PlayerSettings::ReducedMotion())
        for (const auto& p : won ? winParticles : loseParticles)
            if (p) p->Play(true);
    if (_scoreTextHolder) _scoreTextHolder->SetText(_scoreText + " " + std::to_string(gm ? gm->Place() : 0));
}

void Window_Result::Hide() {
    CameraManager* cams = CameraManager::Instance();
    if (cams && cams->ResultCamera()) cams->ResultCamera()->SetEnabled(false);
    if (hideGameplay && cams && cams->GameplayCamera()) cams->GameplayCamera()->SetEnabled(true);
    WindowBase::Hide();
    // The listener removed is the one the win flag names now.
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Won()) {
        if (_winButton && winClick_) _winButton->OnClick.Remove(winClick_);
        winClick_ = 0;
    } else {
        if (_loseButton && loseClick_) _loseButton->OnClick.Remove(loseClick_);
        loseClick_ = 0;
    }
}

void Window_Result::GoToGamePlay() {
    if (GameManager* gm = GameManager::Instance()) gm->GoToGamePlay();
}
