#pragma once
// A short vibration for every cut where the device has a vibrator: a light tap for good cuts
// ("Good", "Perfect", "ReverseGood"), a firmer one for "Bad"; a miss touches nothing and
// vibrates nothing.
#include <cstdint>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/reflect.h"
#include "framework/vibrator/vibrator.h"

class CutVibration final : public engine::Component {
public:
    // Editor fields.
    engine::Handle<Kobu::Vibrator::Vibrator> vibrator;
    int goodDuration = 25;  // milliseconds
    int goodAmplitude = 110;    // 1..255
    int badDuration = 70;
    int badAmplitude = 220;

    static void Reflect(engine::TypeBuilder<CutVibration>& t) {
        t.Field("vibrator", &CutVibration::vibrator)
            .Field("goodDuration", &CutVibration::goodDuration)
            .Field("goodAmplitude", &CutVibration::goodAmplitude)
            .Field("badDuration", &CutVibration::badDuration)
            .Field("badAmplitude", &CutVibration::badAmplitude);
    }

protected:
    void OnStart() override;

private:
    void OnCut(std::string result);
};
