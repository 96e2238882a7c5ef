#pragma once
// The settings panel of the menu. The gear button calls Open, the panel's close button Close.
// Each switch shows its stored setting when the panel opens, and a click on it stores the new
// value and applies it at once (PlayerSettings; consent through the advertising component,
// which tells the advertising service). The switches and buttons take their presses, and
// while the panel is open its backdrop takes every other press, so nothing here starts play.
//
// A dump shows what is in force: soundOn, musicOn, vibrationOn, colorBlindMode, reducedMotion and
// consentGiven as stored, audioMuted (the sound service now, --mute included), vibrating
// (whether cuts may vibrate now), punchesStill and hasUserConsent (what the advertising
// service was last told).
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/ui/toggle.h"

class USettings final : public engine::Component {
public:
    engine::Handle<engine::Object> panel;  // hidden until Open
    engine::Handle<engine::Toggle> soundToggle;
    engine::Handle<engine::Toggle> musicToggle;
    engine::Handle<engine::Toggle> vibrationToggle;
    engine::Handle<engine::Toggle> colorBlindToggle;
    engine::Handle<engine::Toggle> reducedMotionToggle;
    engine::Handle<engine::Toggle> consentToggle;

    void Open();
    void Close();
    bool isOpen() const;

    static void Reflect(engine::TypeBuilder<USettings>& t);

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    struct Binding {
        engine::Handle<engine::Toggle> toggle;
        engine::Subscription subscription = 0;
    };
    void Bind(engine::Toggle* toggle, void (USettings::*handler)(bool));
    void ShowStored();

    void OnSound(bool on);
    void OnMusic(bool on);
    void OnVibration(bool on);
    void OnColorBlind(bool on);
    void OnReducedMotion(bool on);
    void OnConsent(bool given);

    std::vector<Binding> bindings_;
};
