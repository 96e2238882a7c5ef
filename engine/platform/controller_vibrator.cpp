#include "engine/platform/controller_vibrator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include "engine/platform/sdl_library.h"
#endif

namespace engine {

namespace {

constexpr float kDefaultStrength = 0.7f;  // amplitude -1

float StrengthOf(int64_t amplitude) {
    if (amplitude < 0) return kDefaultStrength;
    return static_cast<float>(std::min<int64_t>(amplitude, 255)) / 255.0f;
}

template <class T>
const T* Arg(const NativeArgs& args, size_t i) {
    return i < args.size() ? std::get_if<T>(&args[i]) : nullptr;
}
int64_t IntArg(const NativeArgs& args, size_t i, int64_t def) {
    if (auto p = Arg<int64_t>(args, i)) return *p;
    if (auto p = Arg<int32_t>(args, i)) return *p;
    return def;
}

#ifndef __EMSCRIPTEN__
// The first game controller with rumble, opened on first use; SDL's game controller
// subsystem is started for it and stopped with it.
class ControllerRumble {
public:
    ~ControllerRumble() {
        if (controller_) sdl_->GameControllerClose(controller_);
        if (started_) sdl_->QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    bool Present() {
        Open();
        return controller_ != nullptr;
    }
    void Rumble(float strength, uint32_t ms) {
        if (!Present()) return;
        const auto level = static_cast<Uint16>(std::clamp(strength, 0.0f, 1.0f) * 0xFFFF);
        sdl_->GameControllerRumble(controller_, level, level, ms);
    }

private:
    void Open() {
        if (tried_) return;
        tried_ = true;
        // Without the SDL library there is no controller to rumble: the vibrator has none.
        std::string error;
        sdl_ = LoadSdl(error);
        if (!sdl_) {
            Log::Detail("vibration: no game controllers (" + error + ")");
            return;
        }
        if (sdl_->InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;
        started_ = true;
        for (int i = 0; i < sdl_->NumJoysticks() && !controller_; ++i) {
            if (!sdl_->IsGameController(i)) continue;
            SDL_GameController* c = sdl_->GameControllerOpen(i);
            if (c && sdl_->GameControllerHasRumble(c)) {
                controller_ = c;
                Log::Detail(std::string("vibration: rumble of ") + sdl_->GameControllerName(c));
            } else if (c) {
                sdl_->GameControllerClose(c);
            }
        }
    }
    const SdlLibrary* sdl_ = nullptr;
    bool tried_ = false, started_ = false;
    SDL_GameController* controller_ = nullptr;
};

#endif

}  // namespace

RumbleVibrator::RumbleVibrator(RumbleSink sink) : sink_(std::move(sink)) {}

NativeValue RumbleVibrator::Call(const std::string& m, const NativeArgs& args, bool& known) {
    known = true;
    const bool has = static_cast<bool>(sink_);
    if (m == "HasVibrator" || m == "HasAmplitudeControl" || m == "IsVibrationEffectsSupported" ||
        m == "IsPredefinedEffectsSupported" || m == "IsCompositionsSupported")
        return has;
    if (m == "EffectSupported") return std::vector<int32_t>(4, has ? 1 : 2);
    if (m == "PrimitivesSupported") return std::vector<bool>(5, has);
    if (m == "Vibrate") {
        Start({{0, 0}, {static_cast<double>(std::max<int64_t>(IntArg(args, 0, 0), 0)), StrengthOf(IntArg(args, 1, -1))}}, -1);
        return NativeNone{};
    }
    if (m == "VibratePredefined") {
        switch (IntArg(args, 0, 0)) {
            case 1: Start({{0, 0}, {30, 0.8f}, {80, 0}, {30, 0.8f}}, -1); break;  // double click
            case 2: Start({{0, 0}, {12, 0.5f}}, -1); break;                       // tick
            case 5: Start({{0, 0}, {45, 1.0f}}, -1); break;                       // heavy click
            default: Start({{0, 0}, {25, 0.8f}}, -1); break;                      // click
        }
        return NativeNone{};
    }
    if (m == "VibrateWaveform") {
        const auto* timings = Arg<std::vector<int64_t>>(args, 0);
        const auto* amplitudes = Arg<std::vector<int32_t>>(args, 1);
        const int64_t repeat = IntArg(args, amplitudes ? 2 : 1, -1);
        std::vector<Segment> segments;
        if (timings)
            for (size_t i = 0; i < timings->size(); ++i) {
                float strength = i % 2 ? kDefaultStrength : 0.0f;
                if (amplitudes && i < amplitudes->size()) strength = (*amplitudes)[i] == 0 ? 0.0f : StrengthOf((*amplitudes)[i]);
                segments.push_back({static_cast<double>(std::max<int64_t>((*timings)[i], 0)), strength});
            }
        Start(std::move(segments), repeat >= 0 && timings && repeat < static_cast<int64_t>(timings->size()) ? static_cast<int>(repeat) : -1);
        return NativeNone{};
    }
    if (m == "VibrateComposition") {
        std::vector<Segment> segments{{0, 0}};
        if (const auto* ids = Arg<std::vector<int32_t>>(args, 0))
            for (int32_t id : *ids) {
                segments.push_back({id == 7 ? 10.0 : 25.0, id == 7 ? 0.4f : 0.8f});
                segments.push_back({40, 0});
            }
        Start(std::move(segments), -1);
        return int32_t{0};
    }
    if (m == "Cancel") {
        Start({}, -1);
        return NativeNone{};
    }
    known = false;
    return NativeNone{};
}

void RumbleVibrator::Start(std::vector<Segment> segments, int repeatFrom) {
    if (segments_.size() > index_ && segments_[index_].strength > 0 && sink_) sink_(0, 0);
    segments_ = std::move(segments);
    repeatFrom_ = repeatFrom;
    // A repeating part of zero length would never end a pass: play it once.
    if (repeatFrom_ >= 0) {
        double total = 0;
        for (size_t i = static_cast<size_t>(repeatFrom_); i < segments_.size(); ++i) total += segments_[i].ms;
        if (total <= 0) repeatFrom_ = -1;
    }
    index_ = 0;
    left_ = segments_.empty() ? 0 : segments_[0].ms;
    if (!segments_.empty()) Pulse(segments_[0].ms, segments_[0].strength);
    Update(0);
}

void RumbleVibrator::Pulse(double ms, float strength) {
    if (sink_ && strength > 0 && ms > 0) sink_(strength, static_cast<uint32_t>(std::lround(ms)));
}

void RumbleVibrator::Update(double seconds) {
    left_ -= seconds * 1000.0;
    while (!segments_.empty() && left_ <= 1e-9) {
        ++index_;
        if (index_ >= segments_.size()) {
            if (repeatFrom_ < 0) {
                segments_.clear();
                index_ = 0;
                return;
            }
            index_ = static_cast<size_t>(repeatFrom_);
        }
        left_ += segments_[index_].ms;
        Pulse(segments_[index_].ms, segments_[index_].strength);
    }
}

#ifdef __EMSCRIPTEN__
// A phone's browser vibrates through the Vibration API, for a length but at no chosen strength.
void RegisterDesktopVibrator(bool useControllers) {
    NativeBridge::Register(kVibrateControllerClass, [useControllers](const NativeArgs&) -> std::unique_ptr<NativeObject> {
        const bool present = useControllers && EM_ASM_INT({ return typeof navigator.vibrate == "function" ? 1 : 0; });
        if (!present) return std::make_unique<RumbleVibrator>(nullptr);
        return std::make_unique<RumbleVibrator>([](float, uint32_t ms) {
            EM_ASM({ try { navigator.vibrate($0); } catch (e) {} }, ms);
        });
    });
}
#else
void RegisterDesktopVibrator(bool useControllers) {
    NativeBridge::Register(kVibrateControllerClass, [useControllers](const NativeArgs&) -> std::unique_ptr<NativeObject> {
        if (!useControllers) return std::make_unique<RumbleVibrator>(nullptr);
        auto rumble = std::make_shared<ControllerRumble>();
        if (!rumble->Present()) return std::make_unique<RumbleVibrator>(nullptr);
        return std::make_unique<RumbleVibrator>([rumble](float s, uint32_t ms) { rumble->Rumble(s, ms); });
    });
}

#endif

}  // namespace engine
