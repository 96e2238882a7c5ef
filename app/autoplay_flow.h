#pragma once
// The bot's way from one level to the next. Once a level has ended and the win or the lose
// panel shows its button, the bot waits a moment (the panel animates in), then clicks the
// button through the event system, as a player's tap would: the panel's own bound call
// reloads the level. One click per panel shown. An advert's card is closed the same way once
// its close button shows. A menu over a held track is pressed at once: play waits for that press,
// and the level's own clock does not run until then. (Where the track runs under the menu, the
// bot's first cut hides it.)
#include "engine/core/engine.h"
#include "engine/core/handle.h"

class UWin;
class ULose;

namespace app {

class AutoplayFlow {
public:
    // Seconds between a panel's button showing and the click.
    static constexpr double kLookTime = 1.0;

    // Call at the start of every frame, before input is dispatched.
    void Poll(engine::Engine& e);
    int clicks() const { return clicks_; }

private:
    engine::Object* FindShownButton(engine::Engine& e);
    // The panels are part of the scene as it loads, so they are looked up once per scene: a
    // walk of the whole scene every frame was the largest part of a bot-played frame on a
    // long track.
    void FindPanels(engine::Engine& e);

    engine::Handle<engine::Object> panelsScene_;  // the first root of the scene the panels were looked up in
    engine::Handle<UWin> win_;
    engine::Handle<ULose> lose_;
    engine::Handle<engine::Object> shown_;    // the button on show
    engine::Handle<engine::Object> clicked_;  // the button clicked last
    double shownAt_ = 0;
    int clicks_ = 0;
};

}  // namespace app
