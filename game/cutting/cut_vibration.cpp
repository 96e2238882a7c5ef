#include "game/cutting/cut_vibration.h"

#include "game/core/_game_manager.h"
#include "game/stage/stage_progress_manager.h"

void CutVibration::OnStart() {
    if (StageProgressManager* progress = _GameManager::stageProgressManager())
        progress->OnCutEvent.Add(this, &CutVibration::OnCut);
}

void CutVibration::OnCut(std::string result) {
    Kobu::Vibrator::Vibrator* v = vibrator.get();
    if (!v || !v->HasVibrator()) return;
    if (result == "Good" || result == "Perfect" || result == "ReverseGood")
        v->Vibrate(goodDuration, goodAmplitude);
    else if (result == "Bad")
        v->Vibrate(badDuration, badAmplitude);
}
