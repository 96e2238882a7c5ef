#pragma once
// The vibration component: it wraps the platform's vibration class, reached through the
// native bridge by its class name, and forwards each operation to it as a method call by
// name. Where no platform class is registered it answers like a device without a vibrator.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/reflect.h"
#include "engine/platform/native_bridge.h"

namespace Kobu::Vibrator {

enum class CompositionPrimitiveId : int {
    PRIMITIVE_CLICK = 1,
    PRIMITIVE_QUICK_RISE = 4,
    PRIMITIVE_SLOW_RISE = 5,
    PRIMITIVE_QUICK_FALL = 6,
    PRIMITIVE_TICK = 7,
};

enum class VibrationEffect : int {
    EFFECT_CLICK = 0,
    EFFECT_DOUBLE_CLICK = 1,
    EFFECT_TICK = 2,
    EFFECT_HEAVY_CLICK = 5,
};

enum class VibrationEffectSupport : int {
    VIBRATION_EFFECT_SUPPORT_UNKNOWN = 0,
    VIBRATION_EFFECT_SUPPORT_YES = 1,
    VIBRATION_EFFECT_SUPPORT_NO = 2,
};

// The names as written in reports; a value outside the list is written as its number.
std::string Name(CompositionPrimitiveId id);
std::string Name(VibrationEffect effect);
std::string Name(VibrationEffectSupport support);

inline constexpr const char* kPluginClass = "com.example.vibratecontroller.VibrateController";

class Vibrator final : public engine::Component {
public:
    // Global switch: when false, HasVibrator() answers false. Nothing in the game changes it.
    static inline bool canVibrate = true;

    bool HasVibrator() const { return _hasVibrator && canVibrate; }
    bool HasAmplitudeControl();
    bool IsVibrationEffectsSupported();
    bool IsPredefinedEffectsSupported();
    bool IsCompositionsSupported();
    // None when the platform answers none.
    std::optional<std::vector<VibrationEffectSupport>> EffectSupported();
    std::optional<std::vector<bool>> PrimitivesSupported();

    void Vibrate(int64_t duration, int amplitude);
    void VibratePredefined(int effectId);
    void VibrateWaveform(const std::vector<int64_t>& timings, const std::vector<int>& amplitudes, int repeat);
    void VibrateWaveform(const std::vector<int64_t>& timings, int repeat);
    void VibrateComposition(const std::vector<CompositionPrimitiveId>& primitiveIds);
    void Cancel();

    static void Reflect(engine::TypeBuilder<Vibrator>&) {}

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    bool AskBool(const std::string& method);

    engine::NativeHandle vibrator;  // the platform object, from creation to destruction
    bool _hasVibrator = false;
};

}  // namespace Kobu::Vibrator
