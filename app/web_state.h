#pragma once
// What the browser build shows, as JSON for the page (`Module.cutboardState()`): the scene, the
// level, the menu, the panel on show and where its button is, whether play runs, and whether
// this is a moment the perfect bot would cut. The page's tests time their touches by it; the
// game never acts on it.
namespace app {

class GameHost;

void SetStateHost(GameHost* host);
// The canvas's size in CSS pixels, for button positions measured from the top left.
void SetScreenForState(float width, float height);

}  // namespace app
