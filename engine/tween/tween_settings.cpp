#include "engine/tween/tween_settings.h"

#include <string>

#include "engine/tween/tween_log.h"

namespace engine {
namespace {
TweenSettings& Current() {
    static TweenSettings s;
    return s;
}
const char* Name(LogBehaviour b) {
    switch (b) {
        case LogBehaviour::Verbose: return "verbose";
        case LogBehaviour::ErrorsOnly: return "errors only";
        case LogBehaviour::Default: break;
    }
    return "default";
}
}  // namespace

void tween::Init(const TweenSettings& settings) {
    Current() = settings;
    TweenLog::Info(std::string("tween: settings: recycle ") + (settings.recycle ? "on" : "off") + ", safe mode " +
                   (settings.safeMode ? "on" : "off") + ", log " + Name(settings.log));
}

const TweenSettings& tween::Settings() { return Current(); }

namespace {
bool reducedMotion = false;
}  // namespace
void tween::SetReducedMotion(bool on) { reducedMotion = on; }
bool tween::ReducedMotion() { return reducedMotion; }

void TweenLog::Info(std::string_view text) {
    if (tween::Settings().log == LogBehaviour::Verbose) Log::Info(text);
}
void TweenLog::Warning(std::string_view text) {
    if (tween::Settings().log != LogBehaviour::ErrorsOnly) Log::Warning(text);
}
void TweenLog::Error(std::string_view text) { Log::Error(text); }

}  // namespace engine
