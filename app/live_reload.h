#pragma once
// Live reload of the data directory in the window. A watcher reports files that changed (in
// batches, once a burst of changes is over); the data is then read again and checked as at
// the game's start (the build list, every scene with everything it links to, the bootstraps,
// the level rules of `levels lint`), and the window's quit questions with it. Good data replaces
// the old and the gameplay scene, when it is the one in play, is loaded again: the level
// counters live outside the scene, so the same level starts afresh. Broken data is refused:
// its "file: json path: what" message goes to the log and onto the screen (an overlay at the
// top of the window), and the game plays on with the last good data until a later change
// fixes it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/handle.h"
#include "engine/platform/file_watcher.h"

namespace engine {
class Canvas;
class Object;
class RectTransform;
class Text;
}

namespace app {

class GameHost;

class LiveReload {
public:
    LiveReload(GameHost& host, std::unique_ptr<engine::FileWatcher> watcher);
    ~LiveReload();

    // Starts watching the data directory; false (with a warning in the log) when it can't.
    bool Start();
    // Between frames: takes a finished batch of changes, if any, and reloads. `now` is a
    // steady clock in seconds.
    void Poll(double now);
    // Reads the data again after these files changed (relative to the data directory).
    // True when the data was good and replaced the old.
    bool Reload(const std::vector<std::string>& changed);

    // The message shown while the data on disk is broken; empty when it is good.
    const std::string& problem() const { return problem_; }

private:
    // The first problem found, or empty when the data is good.
    std::string Check(std::vector<engine::SceneEntry>& scenes);
    void ShowProblem(const std::string& message);
    // The band grows with the message's lines at the window's present width.
    void FitBand();

    GameHost& host_;
    std::unique_ptr<engine::FileWatcher> watcher_;
    std::string problem_;
    engine::Handle<engine::Object> overlay_;
    engine::Handle<engine::Text> message_;
    engine::Handle<engine::Canvas> canvas_;
    engine::Handle<engine::RectTransform> band_;
    // What the band was last fitted to.
    float fittedWidth_ = 0;
    std::string fittedText_;
};

// Whether a changed file can matter to the game: not a hidden file (an editor's temporary or
// lock file), not a backup ("~"), and of a kind the data is made of.
bool IsDataFileChange(const std::string& relativePath);

}  // namespace app
