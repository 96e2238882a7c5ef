#include "engine/core/log.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "engine/core/replacing_file.h"

namespace engine {
namespace {
struct LogState {
    bool console = true;
    bool verbose = false;
    std::ofstream file;
    std::vector<LogCapture*> captures;
};
LogState& State() {
    static LogState s;
    return s;
}
}  // namespace

std::string Log::Format(const LogLine& line) {
    switch (line.level) {
        case LogLevel::Warning: return "warning: " + line.text;
        case LogLevel::Error: return "error: " + line.text;
        case LogLevel::Info: break;
    }
    return line.text;
}

namespace {
void Emit(const LogLine& line) {
    LogState& s = State();
    if (!s.console && !s.file.is_open()) return;
    const std::string formatted = Log::Format(line);
    if (s.console) {
        std::fwrite(formatted.data(), 1, formatted.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (s.file.is_open()) {
        s.file << formatted << '\n';
        s.file.flush();
    }
}
}  // namespace

void Log::Write(LogLevel level, std::string_view text) {
    const LogLine line{level, std::string(text)};
    for (LogCapture* c : State().captures) c->lines_.push_back(line);
    Emit(line);
}

void Log::Detail(std::string_view text) {
    const LogLine line{LogLevel::Info, std::string(text)};
    for (LogCapture* c : State().captures) c->lines_.push_back(line);
    if (State().verbose) Emit(line);
}

void Log::SetVerbose(bool on) { State().verbose = on; }

void Log::Info(std::string_view text) { Write(LogLevel::Info, text); }
void Log::Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Log::Error(std::string_view text) { Write(LogLevel::Error, text); }
void Log::SetConsole(bool on) { State().console = on; }

bool Log::SetFile(const std::string& path) {
    LogState& s = State();
    if (s.file.is_open()) s.file.close();
    if (path.empty()) return true;
    // A regular file only (made when missing): a device such as /dev/full takes the lines and
    // loses them, and a FIFO would block the game.
    if (!OutputPathProblem(path).empty()) return false;
    s.file.open(path, std::ios::out | std::ios::app);
    return s.file.is_open();
}

LogCapture::LogCapture() { State().captures.push_back(this); }
LogCapture::~LogCapture() {
    auto& v = State().captures;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}
bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }
int LogCapture::Count(std::string_view text) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(),
                                          [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
