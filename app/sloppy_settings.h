#pragma once
// How the sloppy bot plays: the model of a casual player (see autoplay.h).

namespace app {

struct SloppySettings {
    // Seconds: the standard deviation of the timing error around the perfect moment. 0.2 s is a
    // casual player on a phone: a third of taps land more than 0.2 s off, one in twenty more
    // than 0.4 s.
    double reactionSpread = 0.2;
    double slipChance = 0.04;   // per object of the knife's colour: a late tap, after it went past
    double decoyChance = 0.1;  // per object of another colour: a tap on it
};

}  // namespace app
