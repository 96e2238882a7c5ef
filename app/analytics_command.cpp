// `cutboard analytics export|summary`: the recorded events as JSON Lines, or per level what a
// designer tunes by: how often it was started and finished, how often won, and how long it took.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/host.h"
#include "engine/platform/prefs.h"
#include "engine/services/analytics_store.h"

namespace app {

namespace {

struct LevelFigures {
    int starts = 0;
    int finishes = 0;
    int won = 0;
    std::vector<int> seconds;
};

// A row that cannot be read as the event it names is skipped, with one warning naming it; the
// run then ends with kExitSkippedRows so that a script sees the figures are incomplete.
struct Skips {
    int count = 0;
    void Skip(const engine::StoredAnalyticsEvent& e, const std::string& why) {
        ++count;
        // The name is stored text: quoted and escaped, whatever bytes it holds.
        const std::string name = nlohmann::json(e.name).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
        std::fprintf(stderr, "warning: analytics row %lld %s: %s; skipped\n", static_cast<long long>(e.id), name.c_str(),
                     why.c_str());
    }
    int ExitCode() const { return count ? kExitSkippedRows : kExitOk; }
};

bool IsInt(const nlohmann::json& v) {
    if (!v.is_number_integer()) return false;
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(INT_MAX);
    return v.get<long long>() >= INT_MIN && v.get<long long>() <= INT_MAX;
}

// What the summary needs of a level event; empty when the row holds it, else what is wrong.
std::string LevelEventFault(const std::string& name, const nlohmann::json& p) {
    if (!p.is_object()) return "its parameters are not a JSON object";
    if (!p.contains("level_number") || !IsInt(p["level_number"])) return "level_number is not an int";
    if (name == "level_start") return {};
    if (!p.contains("result") || !p["result"].is_string()) return "result is not a string";
    if (!p.contains("time") || !IsInt(p["time"])) return "time is not an int";
    return {};
}

// Takes a copy, so sorting leaves the caller's list in its recorded order. The list must not be
// empty: with n = 0 the even branch would index before its start. For 4, 9, 5, 6 it averages the
// middle pair of the sorted values, 5 and 6, to 5.5.
double Median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

int RunAnalytics(const Options& o) {
    const std::string dir = SaveDirOf(o);
    const std::string path = (std::filesystem::path(dir) / engine::AnalyticsStore::kFileName).string();
    std::vector<engine::StoredAnalyticsEvent> events;
    std::string error;
    if (!engine::AnalyticsStore::Read(path, events, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return kExitDataError;
    }
    Skips skips;
    if (o.analyticsCommand == "export") {
        for (const auto& e : events) {
            nlohmann::ordered_json params = nlohmann::ordered_json::parse(e.params, nullptr, false);
            if (!params.is_object()) {
                skips.Skip(e, "its parameters are not a JSON object");
                continue;
            }
            nlohmann::ordered_json line;
            line["id"] = e.id;
            line["time"] = e.time;
            line["session"] = e.session;
            line["name"] = e.name;
            line["params"] = std::move(params);
            std::printf("%s\n", line.dump().c_str());
        }
        return skips.ExitCode();
    }

    std::map<int, LevelFigures> levels;
    for (const auto& e : events) {
        if (e.name != "level_start" && e.name != "level_finish") continue;
        const nlohmann::json p = nlohmann::json::parse(e.params, nullptr, false);
        if (const std::string fault = LevelEventFault(e.name, p); !fault.empty()) {
            skips.Skip(e, fault);
            continue;
        }
        LevelFigures& f = levels[p["level_number"].get<int>()];
        if (e.name == "level_start") {
            ++f.starts;
            continue;
        }
        ++f.finishes;
        if (p["result"].get<std::string>() == "Won") ++f.won;
        f.seconds.push_back(p["time"].get<int>());
    }
    if (levels.empty()) {
        std::printf("no level events recorded in %s\n", path.c_str());
        return skips.ExitCode();
    }
    std::printf("%-7s %7s %9s %5s %9s %12s\n", "level", "starts", "finishes", "won", "win rate", "median time");
    for (const auto& [number, f] : levels) {
        char rate[16] = "-";
        if (f.finishes) std::snprintf(rate, sizeof rate, "%.0f%%", 100.0 * f.won / f.finishes);
        char median[16] = "-";
        if (!f.seconds.empty()) std::snprintf(median, sizeof median, "%.1f s", Median(f.seconds));
        std::printf("%-7d %7d %9d %5d %9s %12s\n", number, f.starts, f.finishes, f.won, rate, median);
    }
    return skips.ExitCode();
}

}  // namespace app
