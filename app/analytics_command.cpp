// `cutboard analytics export|summary`: the recorded events as JSON Lines, or per level what a
// designer tunes by: how often it was started and finished, how often won, and how long it took.
#include <algorithm>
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

// Takes a copy, so sorting leaves the caller's list in its recorded order. The list must not be
// empty: with n = 0 the even branch would index before its start. For 4, 9, 5, 6 it averages the
// middle pair of the sorted values, 5 and 6, to 5.5.
double Median(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

}  // namespace

// Both commands share one read of the store, and any command other than "export" gets the summary.
int RunAnalytics(const Options& o) {
    const std::string dir = SaveDirOf(o);
    const std::string path = (std::filesystem::path(dir) / engine::AnalyticsStore::kFileName).string();
    std::vector<engine::StoredAnalyticsEvent> events;
    std::string error;
    if (!engine::AnalyticsStore::Read(path, events, error)) {
        std::fprintf(stderr, "error: %s\n", error.c_str());
        return kExitDataError;
    }
    if (o.analyticsCommand == "export") {
        for (const auto& e : events) {
            // The ordered type writes keys in the order they are added below; the plain json type
            // would sort them by name.
            nlohmann::ordered_json line;
            line["id"] = e.id;
            line["time"] = e.time;
            line["session"] = e.session;
            line["name"] = e.name;
            line["params"] = nlohmann::ordered_json::parse(e.params, nullptr, false);
            std::printf("%s\n", line.dump().c_str());
        }
        return kExitOk;
    }

    std::map<int, LevelFigures> levels;
    for (const auto& e : events) {
        if (e.name != "level_start" && e.name != "level_finish") continue;
        const nlohmann::json p = nlohmann::json::parse(e.params, nullptr, false);
        // The checks run in this order because indexing a const json object with an absent key is
        // undefined. Params that failed to parse are no object, so they are skipped here too.
        if (!p.is_object() || !p.contains("level_number") || !p["level_number"].is_number_integer()) continue;
        // The first event of a level creates its row with zeros, so a finish without a recorded
        // start still shows up.
        LevelFigures& f = levels[p["level_number"].get<int>()];
        if (e.name == "level_start") {
            ++f.starts;
            continue;
        }
        ++f.finishes;
        if (p.value("result", std::string()) == "Won") ++f.won;
        // A finish without a whole-number time still counts in the win rate but adds nothing to
        // the median.
        if (p.contains("time") && p["time"].is_number_integer()) f.seconds.push_back(p["time"].get<int>());
    }
    if (levels.empty()) {
        std::printf("no level events recorded in %s\n", path.c_str());
        return kExitOk;
    }
    std::printf("%-7s %7s %9s %5s %9s %12s\n", "level", "starts", "finishes", "won", "win rate", "median time");
    for (const auto& [number, f] : levels) {
        char rate[16] = "-";
        // With no finishes the dash stays and nothing is divided by zero. 3 wins in 4 finishes
        // print as 75%.
        if (f.finishes) std::snprintf(rate, sizeof rate, "%.0f%%", 100.0 * f.won / f.finishes);
        char median[16] = "-";
        if (!f.seconds.empty()) std::snprintf(median, sizeof median, "%.1f s", Median(f.seconds));
        std::printf("%-7d %7d %9d %5d %9s %12s\n", number, f.starts, f.finishes, f.won, rate, median);
    }
    return kExitOk;
}

}  // namespace app
