#pragma once
// Runs the cutboard executable as a user would, for tests of the command line contract.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace testing_app {

struct RunOutput {
    int exitCode = -1;
    bool timedOut = false;  // killed after RunLimits::seconds
    std::string out;
    std::string err;
    std::vector<std::string> Lines() const;           // of standard output
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const;
};

RunOutput RunCutboard(const std::vector<std::string>& args);

// Bounds and conditions for a run that may misbehave.
struct RunLimits {
    double seconds = 60;        // killed (and timedOut set) after this long
    long long maxFileBytes = -1;  // no file the run writes may grow past this (a full disk); -1: no limit
    bool unprivileged = false;  // run as an ordinary user when the tests run as root, so
                                // permissions apply; files it must read need to be readable by all
};
RunOutput RunCutboard(const std::vector<std::string>& args, const RunLimits& limits);
// Where no display is named, runs ask for SDL's offscreen windows (SDL_VIDEODRIVER=offscreen),
// which SDL gives only when asked by name; a ChildEnvironment can say otherwise.

// While alive, child runs start with these variables set (an empty value: removed), after
// the offscreen request above.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::pair<std::string, std::string>> variables);
    ~ChildEnvironment();
    ChildEnvironment(const ChildEnvironment&) = delete;
    ChildEnvironment& operator=(const ChildEnvironment&) = delete;

private:
    size_t added_ = 0;
};

// The executable that runs as an ordinary user (RunLimits::unprivileged) when the tests run as
// root: the built one, or a copy with its data in a temporary folder when the build tree is out
// of that user's reach. Empty, with `why` set, when neither can be run.
const std::string& OrdinaryUserBinary(std::string& why);

// While alive, child runs start with the leak check off. A real window loads the system's GL and
// sound drivers, which keep allocations they never free and are unloaded before the leak check
// runs, so their frames can't even be named. The game's own code is leak-checked by every
// headless run; window runs are checked for everything else.
class NoLeakCheckInChildren {
public:
    NoLeakCheckInChildren();
    ~NoLeakCheckInChildren();
    NoLeakCheckInChildren(const NoLeakCheckInChildren&) = delete;
    NoLeakCheckInChildren& operator=(const NoLeakCheckInChildren&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// A fresh directory under the system's temporary directory, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// The press that starts play. The shipped configuration holds the track still under the menu
// until the player's first press, and that press is not a cut. At 1/60 s frames a headless run
// shows the loading screen in its first two frames (the second with the bar full), the
// gameplay scene and its menu in the fourth, and the menu takes presses from the fifth
// (0.08 s); play then runs a few frames behind the run's clock.
inline constexpr const char* kStartPlay = "0.08 tap\n";

// A copy of the shipped data that a test may break.
std::filesystem::path CopyShippedData(const TempDir& dir);
void WriteFile(const std::filesystem::path& p, const std::string& text);
std::string ReadFile(const std::filesystem::path& p);

}  // namespace testing_app
