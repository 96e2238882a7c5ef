#include "run_cutboard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_app {

namespace fs = std::filesystem;

NoLeakCheckInChildren::NoLeakCheckInChildren() {
    const char* old = std::getenv("ASAN_OPTIONS");
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv("ASAN_OPTIONS", ((had_ ? old_ + ":" : std::string()) + "detect_leaks=0").c_str(), 1);
}

NoLeakCheckInChildren::~NoLeakCheckInChildren() {
    if (had_)
        setenv("ASAN_OPTIONS", old_.c_str(), 1);
    else
        unsetenv("ASAN_OPTIONS");
}

std::vector<std::string> RunOutput::Lines() const {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

std::vector<std::string> RunOutput::LinesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto& l : Lines())
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

RunOutput RunCutboard(const std::vector<std::string>& args) { return RunCutboard(args, RunLimits{}); }

RunOutput RunCutboard(const std::vector<std::string>& args, const RunLimits& limits) {
    TempDir io;
    const std::string outPath = (io.path() / "out").string(), errPath = (io.path() / "err").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = open("/dev/null", O_RDONLY);
        dup2(o, 1);
        dup2(e, 2);
        dup2(in, 0);
        if (limits.maxFileBytes >= 0) {
            signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
            const rlimit r{static_cast<rlim_t>(limits.maxFileBytes), static_cast<rlim_t>(limits.maxFileBytes)};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        if (limits.unprivileged && geteuid() == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(CUTBOARD_BINARY));
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(CUTBOARD_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    RunOutput r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limits.seconds);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            r.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

TempDir::TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "cutboard-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

fs::path CopyShippedData(const TempDir& dir) {
    const fs::path to = dir.path() / "data";
    fs::copy(CUTBOARD_SOURCE_DATA_DIR, to, fs::copy_options::recursive);
    return to;
}

void WriteFile(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace testing_app
