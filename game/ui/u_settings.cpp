#include "game/ui/u_settings.h"

#include "engine/audio/audio_service.h"
#include "engine/core/log.h"
#include "engine/services/ads_service.h"
#include "engine/tween/tween_settings.h"
#include "framework/analytics/ads_events.h"
#include "framework/vibrator/vibrator.h"
#include "game/core/player_settings.h"

using Kobu::Analytics::AdsEvents;

void USettings::Reflect(engine::TypeBuilder<USettings>& t) {
    t.Field("panel", &USettings::panel)
        .Field("soundToggle", &USettings::soundToggle)
        .Field("musicToggle", &USettings::musicToggle)
        .Field("vibrationToggle", &USettings::vibrationToggle)
        .Field("colorBlindToggle", &USettings::colorBlindToggle)
        .Field("reducedMotionToggle", &USettings::reducedMotionToggle)
        .Field("consentToggle", &USettings::consentToggle)
        .Method("Open", &USettings::Open)
        .Method("Close", &USettings::Close)
        .Computed("open", [](const USettings& s) { return s.isOpen(); })
        .Computed("soundOn", [](const USettings&) { return PlayerSettings::SoundOn(); })
        .Computed("musicOn", [](const USettings&) { return PlayerSettings::MusicOn(); })
        .Computed("vibrationOn", [](const USettings&) { return PlayerSettings::VibrationOn(); })
        .Computed("colorBlindMode", [](const USettings&) { return PlayerSettings::ColorBlindMode(); })
        .Computed("reducedMotion", [](const USettings&) { return PlayerSettings::ReducedMotion(); })
        .Computed("consentGiven", [](const USettings&) { return AdsEvents::ConsentGiven(); })
        .Computed("audioMuted",
                  [](const USettings&) {
                      const engine::AudioService* audio = engine::AudioService::Current();
                      return audio && audio->muted();
                  })
        .Computed("vibrating", [](const USettings&) { return Kobu::Vibrator::Vibrator::canVibrate; })
        .Computed("punchesStill", [](const USettings&) { return engine::tween::ReducedMotion(); })
        .Computed("hasUserConsent", [](const USettings&) {
            const engine::AdsService* ads = engine::AdsService::Current();
            return ads && ads->HasUserConsent();
        });
}

void USettings::OnStart() {
    Bind(soundToggle.get(), &USettings::OnSound);
    Bind(musicToggle.get(), &USettings::OnMusic);
    Bind(vibrationToggle.get(), &USettings::OnVibration);
    Bind(colorBlindToggle.get(), &USettings::OnColorBlind);
    Bind(reducedMotionToggle.get(), &USettings::OnReducedMotion);
    Bind(consentToggle.get(), &USettings::OnConsent);
    ShowStored();
}

void USettings::Bind(engine::Toggle* toggle, void (USettings::*handler)(bool)) {
    if (!toggle) {
        engine::Log::Error("USettings " + object().Path() + ": a switch is not set; that setting can't be changed here");
        return;
    }
    bindings_.push_back({engine::Handle<engine::Toggle>(toggle), toggle->OnValueChanged.Add(this, handler)});
}

void USettings::OnDestroy() {
    for (Binding& b : bindings_)
        if (engine::Toggle* t = b.toggle.get()) t->OnValueChanged.Remove(b.subscription);
    bindings_.clear();
}

void USettings::ShowStored() {
    const auto show = [](const engine::Handle<engine::Toggle>& t, bool on) {
        if (engine::Toggle* toggle = t.get()) toggle->SetIsOn(on, false);
    };
    show(soundToggle, PlayerSettings::SoundOn());
    show(musicToggle, PlayerSettings::MusicOn());
    show(vibrationToggle, PlayerSettings::VibrationOn());
    show(colorBlindToggle, PlayerSettings::ColorBlindMode());
    show(reducedMotionToggle, PlayerSettings::ReducedMotion());
    show(consentToggle, AdsEvents::ConsentGiven());
}

void USettings::Open() {
    ShowStored();
    if (engine::Object* p = panel.get()) p->SetActive(true);
    engine::Log::Info("[Settings] Open");
}

void USettings::Close() {
    if (engine::Object* p = panel.get()) p->SetActive(false);
    engine::Log::Info("[Settings] Close");
}

bool USettings::isOpen() const {
    const engine::Object* p = panel.get();
    return p && p->activeSelf();
}

void USettings::OnSound(bool on) { PlayerSettings::SetSoundOn(on); }
void USettings::OnMusic(bool on) { PlayerSettings::SetMusicOn(on); }
void USettings::OnVibration(bool on) { PlayerSettings::SetVibrationOn(on); }
void USettings::OnColorBlind(bool on) { PlayerSettings::SetColorBlindMode(on); }
void USettings::OnReducedMotion(bool on) { PlayerSettings::SetReducedMotion(on); }
void USettings::OnConsent(bool given) { AdsEvents::SetConsent(given); }
