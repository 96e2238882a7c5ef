#include <cstdio>

#include "app/host.h"
#include "engine/platform/prefs.h"

namespace app {

int RunPrefs(const Options& o) {
    std::string warning;
    auto store = engine::PrefsStore::Open(o.saveDir.empty() ? engine::DefaultSaveDir() : o.saveDir, &warning);
    if (!warning.empty()) std::fprintf(stderr, "warning: %s\n", warning.c_str());
    const auto& a = o.prefsArgs;
    if (a[0] == "list") {
        for (const auto& e : store->List()) {
            const std::string value = e.kind == engine::PrefKind::Int ? std::to_string(e.intValue) : e.stringValue;
            std::printf("%s=%s\n", e.key.c_str(), value.c_str());
        }
        return kExitOk;
    }
    if (a[0] == "get") {
        if (!store->HasKey(a[1])) {
            std::fprintf(stderr, "error: no key %s\n", a[1].c_str());
            return kExitRuntimeError;
        }
        for (const auto& e : store->List())
            if (e.key == a[1]) {
                const std::string value = e.kind == engine::PrefKind::Int ? std::to_string(e.intValue) : e.stringValue;
                std::printf("%s\n", value.c_str());
            }
        return kExitOk;
    }
    if (a[0] == "set") {
        const std::string& v = a[2];
        // An integer when the whole value is one, else a string.
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(v.c_str(), &end, 10);
        const bool isInt = !v.empty() && *end == '\0' && errno == 0 && n >= INT32_MIN && n <= INT32_MAX &&
                           v.find_first_of(" \t") == std::string::npos;
        if (isInt)
            store->SetInt(a[1], static_cast<int>(n));
        else
            store->SetString(a[1], v);
        return kExitOk;
    }
    store->DeleteKey(a[1]);
    return kExitOk;
}

}  // namespace app
