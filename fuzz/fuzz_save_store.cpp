// Fuzz target: one file in a save directory read as the settings store and as the analytics
// store, the way a start finds it (open, which may move it aside; a write; reading the events
// back as `cutboard analytics` does). Any answer is fine as long as it is an answer: a crash,
// a hang, an uncaught exception or a sanitizer report is a finding.
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/platform/prefs.h"
#include "engine/services/analytics_store.h"
#include "fuzz_support.h"

namespace {
namespace fs = std::filesystem;

void Put(const fs::path& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Log::SetConsole(false);
    // Beside the scratch data, so the exit handler that removes it removes this too.
    static const fs::path save = fs::path(fuzz_support::DataDir()).parent_path() / "save";
    std::error_code ec;
    fs::remove_all(save, ec);
    fs::create_directories(save, ec);

    Put(save / engine::PrefsStore::kFileName, data, size);
    {
        auto prefs = engine::PrefsStore::Open(save.string());
        prefs->SetInt("CurrentLevel", 3);
        (void)prefs->List();
    }

    const fs::path events = save / engine::AnalyticsStore::kFileName;
    Put(events, data, size);
    std::vector<engine::StoredAnalyticsEvent> read;
    std::string error;
    engine::AnalyticsStore::Read(events.string(), read, error);
    {
        auto store = engine::AnalyticsStore::Open(save.string());
        store->ReportEvent("level_start", {{"level_number", 1}});
        store->Flush();
    }
    engine::AnalyticsStore::Read(events.string(), read, error);
    return 0;
}
