// The native bridge (classes and methods by name) and the desktop vibrator's rumble pulses.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/controller_vibrator.h"
#include "engine/platform/native_bridge.h"
#include "engine/platform/recording_native_class.h"

namespace {

using engine::NativeArgs;
using engine::NativeHandle;
using engine::NativeValue;

TEST(NativeBridge, CallsReachTheRegisteredClassByNameAndUnknownsAnswerNoneOnce) {
    engine::RecordingNativeClass rec;
    // The exact types matter: Call<T> gives back an answer only when it holds the kind asked for,
    // so the 42 has to be stored as int32_t.
    rec.answers = {{"Answer", int32_t{42}}, {"Flags", std::vector<bool>{true, false}}};
    rec.RegisterAs("test.Recorder");
    {
        NativeHandle h = NativeHandle::New("test.Recorder", {std::string("desktop")});
        ASSERT_TRUE(h);
        EXPECT_EQ(rec.liveObjects, 1);
        EXPECT_EQ(h.Call<int32_t>("Answer", {}, 0), 42);
        EXPECT_EQ(h.Call<bool>("Answer", {}, true), true);  // another kind: the fallback
        h.Call("Send", {int64_t{5}, int32_t{-1}, std::vector<int64_t>{0, 200}});
        // The constructor is recorded as <init>. Answer() is listed twice because a call that ends
        // in the fallback has still reached the class.
        EXPECT_EQ(rec.Describe(), (std::vector<std::string>{"<init>(\"desktop\")", "Answer()", "Answer()",
                                                             "Send(5, -1, [0, 200])"}));
    }
    EXPECT_EQ(rec.liveObjects, 0);  // released with its handle
    // Handles made under this name report into rec, a local of this test, so the name is taken out
    // while rec still exists.
    engine::NativeBridge::Unregister("test.Recorder");

    engine::LogCapture log;
    NativeHandle none = NativeHandle::New("test.Missing", {});
    NativeHandle again = NativeHandle::New("test.Missing", {});
    EXPECT_FALSE(none);
    // An empty handle can still be called: it answers NativeNone. Two failed creations and this
    // call together leave just one log line.
    EXPECT_TRUE(std::holds_alternative<engine::NativeNone>(none.Call("Anything")));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, "native bridge: no platform class test.Missing on this system; its calls answer nothing");

    engine::RegisterDesktopVibrator(false);
    NativeHandle v = NativeHandle::New(engine::kVibrateControllerClass, {});
    v.Call("NoSuchMethod");
    v.Call("NoSuchMethod");
    EXPECT_EQ(log.Count("native bridge: com.example.vibratecontroller.VibrateController has no method NoSuchMethod"), 1);
}

TEST(DesktopVibrator, WithoutAControllerAnswersNoVibrator) {
    engine::RegisterDesktopVibrator(false);
    NativeHandle v = NativeHandle::New(engine::kVibrateControllerClass, {engine::NativeBridge::CurrentActivity()});
    ASSERT_TRUE(v);
    // The fallback passed is true, so a false result must come from the class itself and not from
    // an unanswered call. The list checks below do the same with empty fallbacks.
    for (const char* m : {"HasVibrator", "HasAmplitudeControl", "IsVibrationEffectsSupported",
                          "IsPredefinedEffectsSupported", "IsCompositionsSupported"})
        EXPECT_EQ(v.Call<bool>(m, {}, true), false) << m;
    EXPECT_EQ(v.Call<std::vector<int32_t>>("EffectSupported", {}, {}), (std::vector<int32_t>{2, 2, 2, 2}));
    EXPECT_EQ(v.Call<std::vector<bool>>("PrimitivesSupported", {}, {}), std::vector<bool>(5, false));
    v.Call("VibrateWaveform", {std::vector<int64_t>{0, 200}, int32_t{0}});  // accepted, nothing happens
    v.Call("Cancel");
}

// The rumble pulses a waveform makes, stepped in 10 ms frames: (time ms, strength, length ms).
struct Pulse {
    int at;
    float strength;
    uint32_t ms;
    // Strengths are compared as exact floats, so the expected values must match bit for bit.
    bool operator==(const Pulse&) const = default;
};
// Runs one vibrator call on a hand-stepped clock. The callback reads now by reference: a pulse
// started by the call itself is stamped 0, and later ones carry the time at the end of their 10 ms
// step.
std::vector<Pulse> PulsesOf(const std::string& method, const NativeArgs& args, int totalMs, int cancelAt = -1) {
    std::vector<Pulse> pulses;
    int now = 0;
    engine::RumbleVibrator v([&](float s, uint32_t ms) { pulses.push_back({now, s, ms}); });
    bool known = false;
    v.Call(method, args, known);
    EXPECT_TRUE(known);
    for (now = 10; now <= totalMs; now += 10) {
        // Cancel goes in before that frame's Update, so the stop pulse is stamped cancelAt. The
        // default of -1 never matches, as now starts at 10.
        if (now == cancelAt) v.Call("Cancel", {}, known);
        v.Update(0.010);
    }
    return pulses;
}

// Entries alternate off and on. For 0, 200, 100, 300 the first pulse runs from 0 to 200 and the
// next starts at 300. Repeating 50, 100 makes a 150 ms cycle with pulses at 50, 200 and 350, and
// the cancel at 360 sends a pulse of strength 0 and length 0 to stop the motor.
TEST(DesktopVibrator, WaveformsBecomeTimedRumblePulses) {
    const float d = 0.7f;  // the default strength
    // Off 0, on 200, off 100, on 300; once.
    EXPECT_EQ(PulsesOf("VibrateWaveform", {std::vector<int64_t>{0, 200, 100, 300}, int32_t{-1}}, 1500),
              (std::vector<Pulse>{{0, d, 200}, {300, d, 300}}));
    // Repeat 0: the whole pattern again until cancelled.
    EXPECT_EQ(PulsesOf("VibrateWaveform", {std::vector<int64_t>{50, 100}, int32_t{0}}, 400, 360),
              (std::vector<Pulse>{{50, d, 100}, {200, d, 100}, {350, d, 100}, {360, 0, 0}}));
    // Amplitudes pick each segment's strength; an amplitude of 0 is off.
    EXPECT_EQ(PulsesOf("VibrateWaveform", {std::vector<int64_t>{0, 100, 100}, std::vector<int32_t>{0, 255, 0}, int32_t{-1}}, 500),
              (std::vector<Pulse>{{0, 1.0f, 100}}));
    // A repeating part of zero length plays once instead of looping for ever.
    EXPECT_EQ(PulsesOf("VibrateWaveform", {std::vector<int64_t>{0, 0}, int32_t{0}}, 100), std::vector<Pulse>{});
    // Amplitudes scale by 255, so 51 / 255 gives 0.2.
    EXPECT_EQ(PulsesOf("Vibrate", {int64_t{40}, int32_t{51}}, 100), (std::vector<Pulse>{{0, 0.2f, 40}}));
    // Two 30 ms pulses with an 80 ms gap: the second starts at 30 + 80 = 110.
    EXPECT_EQ(PulsesOf("VibratePredefined", {int32_t{1}}, 300), (std::vector<Pulse>{{0, 0.8f, 30}, {110, 0.8f, 30}}));
}

}  // namespace
