// The vibration component over a recorded platform class, the capability report and the
// diagnostics panel's waveform editing, with the exact texts.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/platform/recording_native_class.h"
#include "framework/vibrator/vibrator.h"
#include "framework/vibrator/vibrator_controller.h"

namespace {

using Kobu::Vibrator::Vibrator;
using Kobu::Vibrator::VibratorController;

// Runs the vibration component against a recording platform class, so that native calls can be
// compared by name and arguments. The recorder gets its answers and is registered before a
// Vibrator is made, because creation already constructs the plugin object and asks it a question.
// The tests then call the component directly, build the capability report from changed answers, or
// edit timings in the panel and compare its console text with the recorded calls. The native
// registration and canVibrate are shared beyond one test, so the destructor puts both back.
class VibratorTest : public ::testing::Test {
protected:
    VibratorTest() {
        rec.answers = engine::RecordingNativeClass::PhoneAnswers();
        rec.RegisterAs(Kobu::Vibrator::kPluginClass);
    }
    ~VibratorTest() override {
        // Shutting down comes first, so components let go of their native objects while the
        // recorder is still registered; as a member, the engine would otherwise be destroyed only
        // after this body.
        eng.Shutdown();
        engine::NativeBridge::Unregister(Kobu::Vibrator::kPluginClass);
        // A static flag: left at false by one test, it would make HasVibrator answer false in the
        // next.
        Vibrator::canVibrate = true;
    }
    Vibrator* MakeVibrator() { return eng.CreateObject("Vibrator")->AddComponent<Vibrator>(); }
    // The frame run here makes the panel ask for its report, so on return the console is not empty
    // and the recorder may hold the report's calls. Tests that compare calls clear them first.
    VibratorController* MakePanel(Vibrator* v) {
        auto* c = eng.CreateObject("Panel")->AddComponent<VibratorController>();
        c->vibrator = v;
        eng.Frame(0.02f);  // start: the report
        return c;
    }
    // Drops the two calls that creation makes, the constructor and HasVibrator, so a Vibrator must
    // have been made before this is called.
    std::vector<std::string> CallsAfterCreation() const {
        auto d = rec.Describe();
        return std::vector<std::string>(d.begin() + 2, d.end());
    }

    // Declared before the engine and so destroyed after it: components that go with the engine
    // still find the recorder alive.
    engine::RecordingNativeClass rec;
    engine::Engine eng;
};

TEST_F(VibratorTest, CreationLogsMakesThePluginWithTheActivityAndAsksOnce) {
    engine::LogCapture log;
    Vibrator* v = MakeVibrator();
    EXPECT_TRUE(log.Contains("[Vibrator] Creating vibrator object"));
    // The constructor call is recorded as <init>, with the activity as its argument; the question
    // follows at once, and its answer is kept for later.
    EXPECT_EQ(rec.Describe(), (std::vector<std::string>{"<init>(\"desktop\")", "HasVibrator()"}));
    EXPECT_TRUE(v->HasVibrator());
    EXPECT_TRUE(v->HasVibrator());
    EXPECT_EQ(rec.calls.size(), 2u);  // HasVibrator() asks nothing more
    Vibrator::canVibrate = false;
    // The switch wins over the stored answer, which was true just before.
    EXPECT_FALSE(v->HasVibrator());
    engine::Destroy(&v->object());
    eng.Frame(0.02f);
    // The native object is released with its component, after the frame that completes the
    // destruction.
    EXPECT_EQ(rec.liveObjects, 0);
}

TEST_F(VibratorTest, OperationsForwardTheirArgumentsByMethodName) {
    Vibrator* v = MakeVibrator();
    v->Vibrate(40, 120);
    // The enum value goes out as a plain number, here 5.
    v->VibratePredefined(static_cast<int>(Kobu::Vibrator::VibrationEffect::EFFECT_HEAVY_CLICK));
    v->VibrateWaveform({0, 200, 100, 300}, {0, 255, 0, 128}, -1);
    // Without amplitudes the native method of the same name gets two arguments instead of three,
    // and the repeat value is passed on unchanged.
    v->VibrateWaveform({0, 200}, 0);
    v->VibrateComposition({Kobu::Vibrator::CompositionPrimitiveId::PRIMITIVE_CLICK,
                           Kobu::Vibrator::CompositionPrimitiveId::PRIMITIVE_TICK});
    v->Cancel();
    EXPECT_EQ(CallsAfterCreation(),
              (std::vector<std::string>{"Vibrate(40, 120)", "VibratePredefined(5)",
                                        "VibrateWaveform([0, 200, 100, 300], [0, 255, 0, 128], -1)",
                                        "VibrateWaveform([0, 200], 0)", "VibrateComposition([1, 7])", "Cancel()"}));
    // The argument kinds are Java's: long for durations and timings, int for the rest.
    EXPECT_TRUE(std::holds_alternative<int64_t>(rec.calls[2].args[0]));
    // Index 2 is Vibrate(40, 120), after the two calls of creation. The described text prints both
    // kinds of integer alike, so only the held type shows the difference.
    EXPECT_TRUE(std::holds_alternative<int32_t>(rec.calls[2].args[1]));
}

// Each line after the first brings its own line break in front, so the report ends without one.
// Composition support and the list of primitives come from separate answers, which is why False
// can stand above primitives marked True.
const char* const kPhoneReport =
    "[DEVICE] Type: Handheld"
    "\n[DEVICE] Model: Pixel"
    "\n[DEVICE] Name: phone"
    "\n[Vibrator] HasVibrator: True"
    "\n[Vibrator] HasAmplitudeControl: True"
    "\n[Vibrator] IsVibrationEffectsSupported: True"
    "\n[Vibrator] IsPredefinedEffectsSupported: True"
    "\n[Vibrator] IsCompositionsSupported: False"
    "\n[Vibrator] Effects support:"
    "\n\t EFFECT_CLICK \t| VIBRATION_EFFECT_SUPPORT_YES"
    "\n\t EFFECT_DOUBLE_CLICK \t| VIBRATION_EFFECT_SUPPORT_YES"
    "\n\t EFFECT_TICK \t| VIBRATION_EFFECT_SUPPORT_NO"
    "\n\t EFFECT_HEAVY_CLICK \t| VIBRATION_EFFECT_SUPPORT_UNKNOWN"
    "\n[Vibrator] Primitives support:"
    "\n\t PRIMITIVE_CLICK \t| True"
    "\n\t PRIMITIVE_QUICK_RISE \t| True"
    "\n\t PRIMITIVE_SLOW_RISE \t| False"
    "\n\t PRIMITIVE_QUICK_FALL \t| True"
    "\n\t PRIMITIVE_TICK \t| False";

TEST_F(VibratorTest, TheReportListsEveryCapabilityInItsExactForm) {
    Vibrator* v = MakeVibrator();
    // The device texts are passed in, so the comparison gives the same result on any machine.
    EXPECT_EQ(Kobu::Vibrator::BuildReport("Handheld", "Pixel", "phone", *v), kPhoneReport);

    // canVibrate off shows False although the phone has a vibrator; an effect list of none
    // shows NONE; a support value outside the list is its number.
    Vibrator::canVibrate = false;
    rec.answers["EffectSupported"] = engine::NativeNone{};
    rec.answers["PrimitivesSupported"] = engine::NativeNone{};
    std::string r = Kobu::Vibrator::BuildReport("Handheld", "Pixel", "phone", *v);
    EXPECT_NE(r.find("\n[Vibrator] HasVibrator: False\n"), std::string::npos);
    EXPECT_NE(r.find("\n[Vibrator] Effects support:\n\tNONE\n[Vibrator] Primitives support:\n\tNONE"), std::string::npos) << r;
    // Three answers for four effects, matched by position: the 7 belongs to EFFECT_DOUBLE_CLICK
    // and has no name, so the number is shown, and EFFECT_HEAVY_CLICK, left without an answer,
    // counts as unknown.
    rec.answers["EffectSupported"] = std::vector<int32_t>{1, 7, 2};
    r = Kobu::Vibrator::BuildReport("Handheld", "Pixel", "phone", *v);
    EXPECT_NE(r.find("\n\t EFFECT_DOUBLE_CLICK \t| 7\n"), std::string::npos) << r;
    EXPECT_NE(r.find("\n\t EFFECT_HEAVY_CLICK \t| VIBRATION_EFFECT_SUPPORT_UNKNOWN"), std::string::npos) << r;

    // The panel writes the report of this machine into its console on start.
    VibratorController* panel = MakePanel(v);
    // Only the start is compared, since the rest depends on the machine; rfind with position 0
    // tests for a prefix.
    EXPECT_EQ(panel->consoleText().rfind("[DEVICE] Type: ", 0), 0u);
}

TEST(VibratorTimings, ItemsParseAs32BitIntegersWithSpaceAndSign) {
    struct Case {
        std::string item;
        std::optional<int32_t> value;
    } cases[] = {
        {"200", 200}, {" 200", 200}, {"200 ", 200}, {"\t+15\n", 15}, {"-3", -3}, {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN}, {"2147483648", std::nullopt}, {"3000000000", std::nullopt},
        {"", std::nullopt}, {" ", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt}, {"+", std::nullopt},
        {"1.5", std::nullopt}, {"0x10", std::nullopt}, {"--1", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    // Blanks around a number are dropped, but one inside it is refused. The limit is that of 32
    // bits: 2147483647 passes and 2147483648 gives no value. The quotes in the message make blank
    // items visible.
    for (const Case& c : cases) EXPECT_EQ(Kobu::Vibrator::ParseTimingItem(c.item), c.value) << "\"" << c.item << "\"";
}

TEST_F(VibratorTest, ThePanelParsesTimingsReportsErrorsAndPlaysOnlyWithoutThem) {
    VibratorController* panel = MakePanel(MakeVibrator());
    // The console only grows in this test, so the later comparison starts from the report and
    // needs it word for word.
    const std::string report = panel->consoleText();
    rec.calls.clear();

    panel->TimingsEditHandler("0,200,100,300");
    EXPECT_EQ(panel->parseErrors, 0);
    panel->TestWaveForm();
    // Only the last argument depends on this: -1 plays the waveform once, 0 repeats it from the
    // first timing.
    panel->repeatOn = true;
    panel->TestWaveForm();
    EXPECT_EQ(rec.Describe(), (std::vector<std::string>{"VibrateWaveform([0, 200, 100, 300], -1)",
                                                        "VibrateWaveform([0, 200, 100, 300], 0)"}));

    panel->TimingsEditHandler("100, 200");
    EXPECT_EQ(*panel->timings, (std::vector<int64_t>{100, 200}));

    rec.calls.clear();
    panel->TimingsEditHandler("100,abc,,300");
    // An item that can't be parsed becomes 0 and keeps its place, so the later timings don't move:
    // abc and the empty item give two zeros and two errors.
    EXPECT_EQ(*panel->timings, (std::vector<int64_t>{100, 0, 0, 300}));
    EXPECT_EQ(panel->parseErrors, 2);
    panel->TestWaveForm();
    panel->TimingsEditHandler("3000000000");
    // The count starts anew with each edit, so this is 1 and not 3.
    EXPECT_EQ(panel->parseErrors, 1);
    EXPECT_TRUE(rec.calls.empty());
    // The second message ends after "parse " because its item was empty. The third comes from the
    // refused play; the correct edits and plays before it wrote nothing.
    EXPECT_EQ(panel->consoleText(), report + "\n[ERROR] Can't parse abc" + "\n[ERROR] Can't parse " +
                                        "\n[ERROR] Can't play having 2 parse errors" + "\n[ERROR] Can't parse 3000000000");

    // A correct edit clears the errors and Play works again; a trailing comma is an empty item.
    panel->TimingsEditHandler("0,50");
    panel->TestWaveForm();
    // The 0 is there because repeatOn is still set from above.
    EXPECT_EQ(rec.Describe(), (std::vector<std::string>{"VibrateWaveform([0, 50], 0)"}));
    panel->TimingsEditHandler("0,50,");
    EXPECT_EQ(panel->parseErrors, 1);
    EXPECT_EQ(panel->timings->size(), 3u);
    // Cancelling goes through even while the last edit has a parse error.
    panel->CancelHandler();
    EXPECT_EQ(rec.Describe().back(), "Cancel()");
}

TEST_F(VibratorTest, PlayBeforeAnyEditPlaysNothingAndSaysSo) {
    VibratorController* panel = MakePanel(MakeVibrator());
    rec.calls.clear();
    // No edit has filled the timings yet, a case of its own beside parse errors: the panel makes
    // no native call and writes a different message.
    panel->TestWaveForm();
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_NE(panel->consoleText().find("\n[ERROR] Can't play: no timings were entered"), std::string::npos);
}

}  // namespace
