#include "framework/vibrator/vibrator_controller.h"

#include <cctype>
#include <limits>

#include "engine/core/object.h"
#include "engine/platform/device.h"

namespace Kobu::Vibrator {

namespace {
const char* TrueFalse(bool b) { return b ? "True" : "False"; }

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
}  // namespace

std::string BuildReport(const std::string& deviceType, const std::string& model, const std::string& name,
                        Vibrator& v) {
    std::string s = "[DEVICE] Type: " + deviceType;
    s += "\n[DEVICE] Model: " + model;
    s += "\n[DEVICE] Name: " + name;
    s += std::string("\n[Vibrator] HasVibrator: ") + TrueFalse(v.HasVibrator());
    s += std::string("\n[Vibrator] HasAmplitudeControl: ") + TrueFalse(v.HasAmplitudeControl());
    s += std::string("\n[Vibrator] IsVibrationEffectsSupported: ") + TrueFalse(v.IsVibrationEffectsSupported());
    s += std::string("\n[Vibrator] IsPredefinedEffectsSupported: ") + TrueFalse(v.IsPredefinedEffectsSupported());
    s += std::string("\n[Vibrator] IsCompositionsSupported: ") + TrueFalse(v.IsCompositionsSupported());

    s += "\n[Vibrator] Effects support:";
    const VibrationEffect effects[] = {VibrationEffect::EFFECT_CLICK, VibrationEffect::EFFECT_DOUBLE_CLICK,
                                       VibrationEffect::EFFECT_TICK, VibrationEffect::EFFECT_HEAVY_CLICK};
    if (const auto support = v.EffectSupported()) {
        for (size_t i = 0; i < 4; ++i) {
            // A shorter answer than four values: the missing ones are unknown.
            const VibrationEffectSupport value =
                i < support->size() ? (*support)[i] : VibrationEffectSupport::VIBRATION_EFFECT_SUPPORT_UNKNOWN;
            s += "\n\t " + Name(effects[i]) + " \t| " + Name(value);
        }
    } else {
        s += "\n\tNONE";
    }

    s += "\n[Vibrator] Primitives support:";
    const CompositionPrimitiveId primitives[] = {
        CompositionPrimitiveId::PRIMITIVE_CLICK, CompositionPrimitiveId::PRIMITIVE_QUICK_RISE,
        CompositionPrimitiveId::PRIMITIVE_SLOW_RISE, CompositionPrimitiveId::PRIMITIVE_QUICK_FALL,
        CompositionPrimitiveId::PRIMITIVE_TICK};
    if (const auto flags = v.PrimitivesSupported()) {
        for (size_t i = 0; i < 5; ++i)  // a shorter answer: the missing flags are False
            s += "\n\t " + Name(primitives[i]) + " \t| " + TrueFalse(i < flags->size() && (*flags)[i]);
    } else {
        s += "\n\tNONE";
    }
    return s;
}

std::optional<int32_t> ParseTimingItem(const std::string& item) {
    size_t b = 0, e = item.size();
    while (b < e && IsSpace(item[b])) ++b;
    while (e > b && IsSpace(item[e - 1])) --e;
    bool negative = false;
    if (b < e && (item[b] == '+' || item[b] == '-')) negative = item[b++] == '-';
    if (b == e) return std::nullopt;
    int64_t value = 0;
    for (size_t i = b; i < e; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(item[i]))) return std::nullopt;
        value = value * 10 + (item[i] - '0');
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

void VibratorController::OnStart() {
    Vibrator* v = vibrator.get();
    const engine::DeviceInfo& device = engine::DeviceInfo::Current();
    if (v) {
        consoleText_ = BuildReport(engine::DeviceTypeName(device.type), device.model, device.name, *v);
    } else {
        consoleText_ = "[Vibrator] no vibrator is linked to this panel";
    }
    if (engine::Text* c = console.get()) c->SetText(consoleText_);
    auto hook = [this](engine::Button* b, void (VibratorController::*m)()) {
        if (b) b->OnClick.Add(this, m);
    };
    hook(play.get(), &VibratorController::TestWaveForm);
    hook(cancel.get(), &VibratorController::CancelHandler);
    hook(repeat.get(), &VibratorController::RepeatHandler);
    ShowRepeat();
}

void VibratorController::OnDestroy() {
    // Buttons that went first with the scene took their events with them.
    for (engine::Button* b : {play.get(), cancel.get(), repeat.get()})
        if (b) b->OnClick.RemoveAll(this);
}

void VibratorController::Append(const std::string& text) {
    consoleText_ += text;
    if (engine::Text* c = console.get()) c->SetText(consoleText_);
}

void VibratorController::TimingsEditHandler(std::string value) {
    if (engine::Text* f = timingsField.get()) f->SetText(value);
    parseErrors = 0;
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = value.find(',', start);
        items.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    timings = std::vector<int64_t>(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i) {
        if (const auto n = ParseTimingItem(items[i])) {
            (*timings)[i] = *n;
        } else {
            Append("\n[ERROR] Can't parse " + items[i]);
            ++parseErrors;
        }
    }
}

void VibratorController::TestWaveForm() {
    if (parseErrors >= 1) {
        Append("\n[ERROR] Can't play having " + std::to_string(parseErrors) + " parse errors");
        return;
    }
    if (!timings) {
        // Play before any edit: there is nothing to play yet.
        Append("\n[ERROR] Can't play: no timings were entered");
        return;
    }
    if (Vibrator* v = vibrator.get()) v->VibrateWaveform(*timings, repeatOn ? 0 : -1);
}

void VibratorController::CancelHandler() {
    if (Vibrator* v = vibrator.get()) v->Cancel();
}

void VibratorController::RepeatHandler() {
    repeatOn = !repeatOn;
    ShowRepeat();
}

void VibratorController::ShowRepeat() {
    engine::Button* b = repeat.get();
    if (!b) return;
    if (engine::Text* label = b->object().GetComponentInChildren<engine::Text>()) label->SetText(repeatOn ? "Repeat: On" : "Repeat: Off");
}

void WaveformPreset::Apply() {
    if (VibratorController* c = controller.get()) c->TimingsEditHandler(timings);
}

}  // namespace Kobu::Vibrator
