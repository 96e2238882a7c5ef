#pragma once
// The vibration diagnostics panel. On start it writes a report of the device's vibration
// capabilities into its console text; the tester then edits the timings of a waveform (off
// and on milliseconds, comma separated), plays it once or repeating, and cancels it. Lines
// for items that don't parse, and for plays refused because of them, accumulate under the
// report; the console is never cleared.
//
// This toolkit has no text input field: the timings arrive through TimingsEditHandler, called
// by preset buttons (WaveformPreset) and by the script command "timings TEXT". The field
// `timingsField` shows the last edited text; `repeat` is a button that switches repeating.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "framework/vibrator/vibrator.h"

namespace Kobu::Vibrator {

// The report, from the device's type word, model and name and the vibrator's answers.
std::string BuildReport(const std::string& deviceType, const std::string& model, const std::string& name,
                        Vibrator& vibrator);

// One item of the timings: a 32-bit signed decimal integer, white space around it and a
// leading sign allowed. Empty when it does not parse.
std::optional<int32_t> ParseTimingItem(const std::string& item);

class VibratorController final : public engine::Component {
public:
    // Editor fields.
    engine::Handle<Vibrator> vibrator;
    engine::Handle<engine::Text> console;
    engine::Handle<engine::Text> timingsField;
    engine::Handle<engine::Button> repeat;  // each click switches repeatOn
    engine::Handle<engine::Button> play;
    engine::Handle<engine::Button> cancel;
    bool repeatOn = false;

    // Parsed timings: none until the first edit.
    std::optional<std::vector<int64_t>> timings;
    int parseErrors = 0;

    void TimingsEditHandler(std::string value);
    void TestWaveForm();
    void CancelHandler();
    void RepeatHandler();

    // The console's text (also kept when no console is linked).
    const std::string& consoleText() const { return consoleText_; }

    static void Reflect(engine::TypeBuilder<VibratorController>& t) {
        t.Field("vibrator", &VibratorController::vibrator)
            .Field("console", &VibratorController::console)
            .Field("timingsField", &VibratorController::timingsField)
            .Field("repeat", &VibratorController::repeat)
            .Field("play", &VibratorController::play)
            .Field("cancel", &VibratorController::cancel)
            .Field("repeatOn", &VibratorController::repeatOn)
            .Method("TestWaveForm", &VibratorController::TestWaveForm)
            .Method("CancelHandler", &VibratorController::CancelHandler)
            .Method("RepeatHandler", &VibratorController::RepeatHandler);
    }

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    void Append(const std::string& text);
    void ShowRepeat();
    std::string consoleText_;
};

// A button that fills the panel's timings with a preset waveform when clicked.
class WaveformPreset final : public engine::Component {
public:
    engine::Handle<VibratorController> controller;
    std::string timings;  // as typed: "0,200,100,300"

    void Apply();

    static void Reflect(engine::TypeBuilder<WaveformPreset>& t) {
        t.Field("controller", &WaveformPreset::controller)
            .Field("timings", &WaveformPreset::timings)
            .Method("Apply", &WaveformPreset::Apply);
    }
};

}  // namespace Kobu::Vibrator
