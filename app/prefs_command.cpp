#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/host.h"
#include "engine/core/log.h"
#include "engine/platform/prefs.h"

namespace app {

int RunPrefs(const Options& o) {
    // What opening the store has to say is printed once, here, on standard error.
    engine::Log::SetConsole(false);
    std::string warning;
    auto store = engine::PrefsStore::Open(SaveDirOf(o), &warning);
    engine::Log::SetConsole(true);
    if (!warning.empty()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    auto print = [](const engine::PrefEntry& e) {
        return e.kind == engine::PrefKind::Int ? std::to_string(e.intValue) : e.stringValue;
    };
    const auto& a = o.prefsArgs;
    // No file could be read (not even one that can't be written): there is nothing to show.
    if ((a[0] == "list" || a[0] == "get") && store->path().empty()) {
        const std::string dir = SaveDirOf(o);
        std::fprintf(stderr, "error: %s can't be read: nothing was listed\n",
                     dir.empty() ? "the save directory"
                                 : (std::filesystem::path(dir) / engine::PrefsStore::kFileName).c_str());
        return kExitRuntimeError;
    }
    if (a[0] == "list") {
        for (const auto& e : store->List()) std::printf("%s=%s\n", e.key.c_str(), print(e).c_str());
        return kExitOk;
    }
    if (a[0] == "get") {
        if (!store->HasKey(a[1])) {
            std::fprintf(stderr, "error: no key %s\n", a[1].c_str());
            return kExitRuntimeError;
        }
        for (const auto& e : store->List())
            if (e.key == a[1]) std::printf("%s\n", print(e).c_str());
        return kExitOk;
    }
    // A change that did not reach the file is a failure, not a warning.
    auto written = [&](bool ok) {
        if (ok) return kExitOk;
        const std::string why = !store->lastWriteError().empty() ? store->lastWriteError()
                                : store->path().empty()          ? std::string("the save directory can't be used")
                                                                 : store->path() + " can't be written";
        engine::Log::SetConsole(false);
        std::fprintf(stderr, "error: %s: nothing was changed\n", why.c_str());
        return kExitRuntimeError;
    };
    if (a[0] == "set") {
        const std::string& v = a[2];
        // An integer when the whole value is one, else a string.
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(v.c_str(), &end, 10);
        const bool isInt = !v.empty() && *end == '\0' && errno == 0 && n >= INT32_MIN && n <= INT32_MAX &&
                           v.find_first_of(" \t") == std::string::npos;
        engine::Log::SetConsole(false);  // the failure is reported once, below
        return written(isInt ? store->SetInt(a[1], static_cast<int>(n)) : store->SetString(a[1], v));
    }
    engine::Log::SetConsole(false);
    return written(store->DeleteKey(a[1]));
}

}  // namespace app
