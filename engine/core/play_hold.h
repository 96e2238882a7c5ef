#pragma once
// Holding play still. Whatever stands over a level and must not let it run on — a modal panel
// (the quit question, the consent dialog, an advert's card) or the menu waiting for the
// player's first press — takes a hold and releases it when it goes. While any hold is taken the
// game's scaled clock stands still: frame time reads 0, so moving things, physics, animators,
// timed calls and waiting routines on game time all wait. Unscaled time goes on: the interface's
// animations, the advertising network, scripts and the window's clocks.
//
// Holds are counted, so two panels over one another hold play until both are gone. A PlayHold
// is released when it is destroyed, so a component that keeps one as a member releases it with
// its end.
namespace engine {

class Engine;

class PlayHold {
public:
    PlayHold() = default;
    ~PlayHold() { Release(); }
    PlayHold(const PlayHold&) = delete;
    PlayHold& operator=(const PlayHold&) = delete;

    // Holds play on the current engine; a hold already taken stays one hold.
    void Take();
    // Lets go of the hold, if it is taken.
    void Release();
    bool held() const { return engine_ != nullptr; }

    // Whether anything holds play on the current engine.
    static bool Any();

private:
    Engine* engine_ = nullptr;
};

}  // namespace engine
