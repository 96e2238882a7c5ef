#pragma once
// What Esc does, from the window's keyboard and from the script's `key escape` alike: in the
// middle of a level it asks "Quit the level?" (a panel of the data, templates/quit_confirm.json)
// and Esc again closes the question; anywhere else it quits at once.
namespace app {

class GameHost;

inline constexpr const char* kQuitConfirmTemplate = "templates/quit_confirm.json";

void PressEscape(GameHost& host);

}  // namespace app
