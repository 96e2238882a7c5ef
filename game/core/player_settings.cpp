#include "game/core/player_settings.h"

#include <vector>

#include "engine/audio/audio_service.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/platform/prefs.h"
#include "engine/tween/tween_settings.h"
#include "framework/vibrator/vibrator.h"
#include "game/audio/music_player.h"
#include "game/cutting/object_on_plate.h"
#include "game/cutting/tool.h"
#include "game/stage/board_plate.h"

namespace PlayerSettings {
namespace {
bool Flag(const char* key) { return engine::Prefs::GetInt(key, 0) != 0; }

void Store(const char* key, bool value) { engine::Prefs::SetInt(key, value ? 1 : 0); }

template <class T>
std::vector<T*> InActiveScene() {
    std::vector<T*> out;
    engine::Engine* e = engine::Engine::CurrentOrNull();
    if (!e) return out;
    for (const auto& root : e->activeScene().roots()) root->GetComponentsInChildren<T>(out, true);
    return out;
}

void ApplySound() {
    if (engine::AudioService* audio = engine::AudioService::Current()) audio->SetMuted(!SoundOn());
}
void ApplyMusic() {
    if (MusicPlayer* music = MusicPlayer::Instance()) music->SetOn(MusicOn());
}
void ApplyVibration() { Kobu::Vibrator::Vibrator::canVibrate = VibrationOn(); }
void ApplyMotion() { engine::tween::SetReducedMotion(ReducedMotion()); }
void RedrawColors() {
    for (ObjectOnPlate* o : InActiveScene<ObjectOnPlate>()) o->RedrawColor();
    for (Tool* t : InActiveScene<Tool>()) t->RedrawColor();
    for (BoardPlate* b : InActiveScene<BoardPlate>()) b->RedrawLine();
}
}  // namespace

bool SoundOn() { return !Flag(kSoundMutedKey); }
bool MusicOn() { return !Flag(kMusicOffKey); }
bool VibrationOn() { return !Flag(kVibrationOffKey); }
bool ColorBlindMode() { return Flag(kColorBlindModeKey); }
bool ReducedMotion() { return Flag(kReducedMotionKey); }

void SetSoundOn(bool on) {
    Store(kSoundMutedKey, !on);
    ApplySound();
}
void SetMusicOn(bool on) {
    Store(kMusicOffKey, !on);
    ApplyMusic();
}
void SetVibrationOn(bool on) {
    Store(kVibrationOffKey, !on);
    ApplyVibration();
}
void SetColorBlindMode(bool on) {
    Store(kColorBlindModeKey, on);
    RedrawColors();
}
void SetReducedMotion(bool on) {
    Store(kReducedMotionKey, on);
    ApplyMotion();
}

void ApplyAll() {
    ApplySound();
    ApplyVibration();
    ApplyMotion();
}

}  // namespace PlayerSettings
