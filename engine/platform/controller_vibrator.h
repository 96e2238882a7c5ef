#pragma once
// The desktop's vibrator, registered under the platform class name the vibration component
// asks for: it drives the rumble motors of the first game controller that has them, and
// answers "no vibrator" (every capability false, every effect unsupported) when none is
// plugged in.
//
// Methods: HasVibrator, HasAmplitudeControl, IsVibrationEffectsSupported,
// IsPredefinedEffectsSupported, IsCompositionsSupported (bool); EffectSupported (int array,
// one support value per effect: 1 yes, 2 no); PrimitivesSupported (bool array of five);
// Vibrate(long ms, int amplitude 1..255 or -1 for the default); VibratePredefined(int effect);
// VibrateWaveform(long[] timings, [int[] amplitudes,] int repeat) with timings alternating off
// and on milliseconds from an off one, repeat the index to repeat from or -1;
// VibrateComposition(int[] primitives) (answers 0); Cancel.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/native_bridge.h"

namespace engine {

inline constexpr const char* kVibrateControllerClass = "com.example.vibratecontroller.VibrateController";

// Where rumble goes: (strength 0..1, milliseconds); a strength of 0 stops it. Empty: no motor.
using RumbleSink = std::function<void(float strength, uint32_t ms)>;

// The vibrator's logic over a rumble sink: effects and waveforms become timed rumble pulses,
// stepped by Update. Tests drive it with a recording sink.
class RumbleVibrator final : public NativeObject {
public:
    explicit RumbleVibrator(RumbleSink sink);
    NativeValue Call(const std::string& method, const NativeArgs& args, bool& known) override;
    void Update(double seconds) override;
    bool playing() const { return !segments_.empty(); }

private:
    struct Segment {
        double ms;
        float strength;  // 0: off
    };
    void Start(std::vector<Segment> segments, int repeatFrom);
    void Pulse(double ms, float strength);

    RumbleSink sink_;
    std::vector<Segment> segments_;
    int repeatFrom_ = -1;
    size_t index_ = 0;
    double left_ = 0;  // ms left in the current segment
};

// Registers the desktop vibrator under kVibrateControllerClass. With `useControllers` false it
// never looks for a controller (headless runs: the same answers on every machine).
void RegisterDesktopVibrator(bool useControllers);

}  // namespace engine
