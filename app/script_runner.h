#pragma once
// Runs a script's commands as game time reaches them, in the headless runner and in the
// window alike: pointer input through the input service, clicks on interface elements
// through the event system, dumps to standard output, quit,
// and screenshots, which the window takes after the frame is drawn (a headless run has no
// frame to save: the command logs an error there and the run goes on).
#include <functional>
#include <string>
#include <vector>

#include "app/script.h"

namespace app {

class GameHost;

class ScriptRunner {
public:
    ScriptRunner(GameHost& host, std::vector<ScriptCommand> commands, bool window);

    // Runs every command due at this game time (call it at the start of each frame).
    void Poll(double now);
    bool quit() const { return quit_; }
    // What `key NAME` does; without a handler, escape is PressEscape and f11 says there is no
    // window to make fullscreen.
    void SetKeyHandler(std::function<void(const std::string& key)> handler) { keyHandler_ = std::move(handler); }
    // The screenshots asked for this frame, in order; the window saves them once the frame
    // is drawn, then clears the list.
    std::vector<std::string>& pendingScreenshots() { return screenshots_; }

private:
    void Click(const ScriptCommand& c);

    GameHost& host_;
    std::vector<ScriptCommand> commands_;
    bool window_;
    size_t next_ = 0;
    bool quit_ = false;
    std::vector<std::string> screenshots_;
    std::function<void(const std::string&)> keyHandler_;
};

// Writes "DUMP {json}" for the whole of both scenes, or for one object by path.
void PrintDump(GameHost& host, const std::string& path);
// Writes "SOUNDS [{"clip": ..., "source": ..., "oneShot", "loop", "volume", "pitch"}]": the
// voices in play, in the order they started.
void PrintSounds(GameHost& host);
// Ends an edit of the vibration panel's timings with `text`, as if typed.
void EditTimings(GameHost& host, const std::string& text);

}  // namespace app
