#pragma once
// The result screen of the flow controller's result step: the win or the lose panel with its
// effects, a score line and a button back to gameplay. It switches the result camera on while
// shown; with hideGameplay the result camera renders alone and the gameplay camera is off.
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/render/particle_system.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/windows/window_base.h"

class Window_Result final : public Kobu::WindowsManager::WindowBase {
public:
    void Show() override;
    void Hide() override;
    void GoToGamePlay();

    static void Reflect(engine::TypeBuilder<Window_Result>& t);

protected:
    void OnStart() override;

private:
    bool hideGameplay = false;
    engine::Handle<engine::Object> _winHolder;
    engine::Handle<engine::Button> _winButton;
    engine::Handle<engine::Object> _loseHolder;
    engine::Handle<engine::Button> _loseButton;
    engine::Handle<engine::Text> _scoreTextHolder;
    std::string _scoreText = "score";
    std::vector<engine::Handle<engine::ParticleSystem>> winParticles;
    std::vector<engine::Handle<engine::ParticleSystem>> loseParticles;

    engine::Subscription winClick_ = 0;
    engine::Subscription loseClick_ = 0;
};
