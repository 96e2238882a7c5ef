#pragma once
// Scripted input for headless and window runs: one command a line, "SECONDS COMMAND [ARGS]", '#' starts
// a comment. A command runs at the start of the first frame whose unscaled time (the run's clock,
// which goes on while play is paused) has reached SECONDS.
#include <string>
#include <vector>

namespace app {

struct ScriptCommand {
    enum class Kind { Tap, Press, Move, Release, Dump, Sounds, Timings, Quit, Screenshot, Network, Click, Key };
    double time = 0;
    Kind kind = Kind::Tap;
    float x = 0, y = 0;
    std::string path;  // dump, click: the object; screenshot: the PNG file; timings: the text; key: its name
    bool online = false;  // network: the connection is there from now on
    int line = 0;
};

// Parses a script; on error returns false with "file: line N: what is wrong".
bool ParseScript(const std::string& text, const std::string& fileName, std::vector<ScriptCommand>& out,
                 std::string& error);
bool LoadScript(const std::string& file, std::vector<ScriptCommand>& out, std::string& error);

}  // namespace app
