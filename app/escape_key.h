#pragma once
// What Esc does, from the window's keyboard and from the script's `key escape` alike. It presses
// the back-key button in front (a result panel's button, a question's "No", an advert's close
// button); without one it asks before the player leaves: "Quit the level?" in the middle of a
// level (templates/quit_confirm.json), "Quit the game?" on the menu
// (templates/quit_game_confirm.json). Anywhere else (the loading screen) it quits at once.
namespace app {

class GameHost;

inline constexpr const char* kQuitConfirmTemplate = "templates/quit_confirm.json";
inline constexpr const char* kQuitGameConfirmTemplate = "templates/quit_game_confirm.json";

void PressEscape(GameHost& host);

// Esc in a browser: the same, except that nothing quits the page's game (the menu and the
// loading screen ignore it).
void PressEscapeInBrowser(GameHost& host);

// The player leaves (a browser tab hidden, a phone locked): a level in play waits under its
// question, "Quit the level?", unless a panel or a question already stands over it.
void PauseForLeaving(GameHost& host);

}  // namespace app
