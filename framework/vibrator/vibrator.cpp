#include "framework/vibrator/vibrator.h"

#include "engine/core/log.h"

namespace Kobu::Vibrator {

std::string Name(CompositionPrimitiveId id) {
    switch (id) {
        case CompositionPrimitiveId::PRIMITIVE_CLICK: return "PRIMITIVE_CLICK";
        case CompositionPrimitiveId::PRIMITIVE_QUICK_RISE: return "PRIMITIVE_QUICK_RISE";
        case CompositionPrimitiveId::PRIMITIVE_SLOW_RISE: return "PRIMITIVE_SLOW_RISE";
        case CompositionPrimitiveId::PRIMITIVE_QUICK_FALL: return "PRIMITIVE_QUICK_FALL";
        case CompositionPrimitiveId::PRIMITIVE_TICK: return "PRIMITIVE_TICK";
    }
    return std::to_string(static_cast<int>(id));
}

std::string Name(VibrationEffect effect) {
    switch (effect) {
        case VibrationEffect::EFFECT_CLICK: return "EFFECT_CLICK";
        case VibrationEffect::EFFECT_DOUBLE_CLICK: return "EFFECT_DOUBLE_CLICK";
        case VibrationEffect::EFFECT_TICK: return "EFFECT_TICK";
        case VibrationEffect::EFFECT_HEAVY_CLICK: return "EFFECT_HEAVY_CLICK";
    }
    return std::to_string(static_cast<int>(effect));
}

std::string Name(VibrationEffectSupport support) {
    switch (support) {
        case VibrationEffectSupport::VIBRATION_EFFECT_SUPPORT_UNKNOWN: return "VIBRATION_EFFECT_SUPPORT_UNKNOWN";
        case VibrationEffectSupport::VIBRATION_EFFECT_SUPPORT_YES: return "VIBRATION_EFFECT_SUPPORT_YES";
        case VibrationEffectSupport::VIBRATION_EFFECT_SUPPORT_NO: return "VIBRATION_EFFECT_SUPPORT_NO";
    }
    return std::to_string(static_cast<int>(support));
}

void Vibrator::OnCreate() {
    const engine::NativeValue activity = engine::NativeBridge::CurrentActivity();
    engine::Log::Info("[Vibrator] Creating vibrator object");
    vibrator = engine::NativeHandle::New(kPluginClass, {activity});
    _hasVibrator = AskBool("HasVibrator");
}

void Vibrator::OnDestroy() { vibrator.Release(); }

bool Vibrator::AskBool(const std::string& method) { return vibrator.Call<bool>(method, {}, false); }

bool Vibrator::HasAmplitudeControl() { return AskBool("HasAmplitudeControl"); }
bool Vibrator::IsVibrationEffectsSupported() { return AskBool("IsVibrationEffectsSupported"); }
bool Vibrator::IsPredefinedEffectsSupported() { return AskBool("IsPredefinedEffectsSupported"); }
bool Vibrator::IsCompositionsSupported() { return AskBool("IsCompositionsSupported"); }

std::optional<std::vector<VibrationEffectSupport>> Vibrator::EffectSupported() {
    const engine::NativeValue v = vibrator.Call("EffectSupported");
    const auto* ints = std::get_if<std::vector<int32_t>>(&v);
    if (!ints) return std::nullopt;
    std::vector<VibrationEffectSupport> out;
    for (int32_t i : *ints) out.push_back(static_cast<VibrationEffectSupport>(i));
    return out;
}

std::optional<std::vector<bool>> Vibrator::PrimitivesSupported() {
    const engine::NativeValue v = vibrator.Call("PrimitivesSupported");
    if (const auto* flags = std::get_if<std::vector<bool>>(&v)) return *flags;
    return std::nullopt;
}

void Vibrator::Vibrate(int64_t duration, int amplitude) { vibrator.Call("Vibrate", {duration, int32_t{amplitude}}); }

void Vibrator::VibratePredefined(int effectId) { vibrator.Call("VibratePredefined", {int32_t{effectId}}); }

void Vibrator::VibrateWaveform(const std::vector<int64_t>& timings, const std::vector<int>& amplitudes, int repeat) {
    vibrator.Call("VibrateWaveform",
                  {timings, std::vector<int32_t>(amplitudes.begin(), amplitudes.end()), int32_t{repeat}});
}

void Vibrator::VibrateWaveform(const std::vector<int64_t>& timings, int repeat) {
    vibrator.Call("VibrateWaveform", {timings, int32_t{repeat}});
}

void Vibrator::VibrateComposition(const std::vector<CompositionPrimitiveId>& primitiveIds) {
    std::vector<int32_t> ids;
    for (CompositionPrimitiveId id : primitiveIds) ids.push_back(static_cast<int32_t>(id));
    vibrator.Call("VibrateComposition", {ids});  // its int answer is not used
}

void Vibrator::Cancel() { vibrator.Call("Cancel"); }

}  // namespace Kobu::Vibrator
