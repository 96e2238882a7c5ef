#pragma once
// Checks the levels of a level container against the rules the spawner reads them by, so a
// designer hears about a level that can't be played before anybody plays it.
#include <string>
#include <vector>

class GameConfig;

struct LintFinding {
    enum class Severity { Error, Warning };
    Severity severity = Severity::Error;
    std::string file;
    int entry = -1;  // index into the level's entry list; -1 for the level as a whole
    std::string message;

    // "file: entry N: what is wrong" ("file: what is wrong" for the whole level).
    std::string Format() const;
};

std::vector<LintFinding> LintLevels(const GameConfig& config);

// Splits an entry at every "." (empty fields kept), as the spawner does.
std::vector<std::string> SplitEntry(const std::string& entry);
