#include "engine/platform/recording_native_class.h"

#include "engine/core/log.h"

namespace engine {

namespace {
class RecordingObject final : public NativeObject {
public:
    explicit RecordingObject(RecordingNativeClass& owner) : owner_(owner) { ++owner_.liveObjects; }
    ~RecordingObject() override { --owner_.liveObjects; }
    NativeValue Call(const std::string& method, const NativeArgs& args, bool& known) override {
        owner_.calls.push_back({method, args});
        if (owner_.logCalls) Log::Info("native call: " + DescribeCall(method, args));
        auto it = owner_.answers.find(method);
        known = true;
        return it == owner_.answers.end() ? NativeValue{NativeNone{}} : it->second;
    }

private:
    RecordingNativeClass& owner_;
};
}  // namespace

std::map<std::string, NativeValue> RecordingNativeClass::PhoneAnswers() {
    return {{"HasVibrator", true},
            {"HasAmplitudeControl", true},
            {"IsVibrationEffectsSupported", true},
            {"IsPredefinedEffectsSupported", true},
            {"IsCompositionsSupported", false},
            {"EffectSupported", std::vector<int32_t>{1, 1, 2, 0}},
            {"PrimitivesSupported", std::vector<bool>{true, true, false, true, false}},
            {"VibrateComposition", int32_t{0}}};
}

void RecordingNativeClass::RegisterAs(const std::string& className) {
    NativeBridge::Register(className, [this](const NativeArgs& args) -> std::unique_ptr<NativeObject> {
        calls.push_back({"<init>", args});
        if (logCalls) Log::Info("native call: " + DescribeCall("<init>", args));
        return std::make_unique<RecordingObject>(*this);
    });
}

std::vector<std::string> RecordingNativeClass::Describe() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(DescribeCall(c.method, c.args));
    return out;
}

}  // namespace engine
