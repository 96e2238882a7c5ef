#pragma once
// The engine's log: plain text lines with a level. Lines go to the console as they are
// written, optionally to a file, and to any capture that tests install.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);
// An info line on the engine's own workings (the renderer in use, what is watched, ...): on the
// console and in the file only once SetVerbose(true) was called; captures see it always.
void Detail(std::string_view text);
void SetVerbose(bool on);

// Console output (stdout) is on by default; the headless runner and tests may turn it off.
void SetConsole(bool on);
// Appends every line to this file as well; an empty path closes it. Returns false if it can't be
// opened or is not a regular file.
bool SetFile(const std::string& path);

// "warning: text" / "error: text" / "text" — the form used on the console and in files.
std::string Format(const LogLine& line);
}  // namespace Log

// Collects every line written while it lives. Captures nest; the innermost and all outer ones see each line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return lines_; }
    bool Contains(std::string_view text) const;  // any line equal to text
    int Count(std::string_view text) const;
    void Clear() { lines_.clear(); }

private:
    friend void Log::Write(LogLevel, std::string_view);
    friend void Log::Detail(std::string_view);
    std::vector<LogLine> lines_;
};

}  // namespace engine
