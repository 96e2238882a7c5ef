#pragma once
// The event hub and progress record of the level being played: accepted taps, cut results,
// the allowed misses left and the level's score.
//
// Cut results, the payload of OnCutEvent (exact, case-sensitive): "Good", "Perfect" and
// "ReverseGood" (a cut of an object of the tool's colour, by the zone the tool is in), "Bad"
// (a cut of another colour, or an object of the tool's colour that passed uncut) and "Miss"
// (a tap with nothing under the tool).
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/handle.h"

class StageManager;

// A cut result.
using CutEvent = engine::Event<std::string>;

class StageProgressManager final : public engine::Component {
public:
    int score() const { return score_; }
    void SetScore(int score) { score_ = score; }
    // Allowed misses left (goes below 0 once the level has failed on misses).
    int missesLeft() const { return maxObjectsToNotCut; }

    engine::Event<> OnTapEvent;  // a tap that the level accepted
    CutEvent OnCutEvent;

    // An object of the tool's colour passed uncut: uses up one allowed miss, requests the
    // failure when that was the last one, then reports "Bad".
    void OnNotCutObject();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    engine::Handle<StageManager> stageManager;
    int maxObjectsToNotCut = 0;  // allowed misses left
    int score_ = 0;
};
