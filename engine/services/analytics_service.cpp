#include "engine/services/analytics_service.h"

#include <nlohmann/json.hpp>

namespace engine {

namespace {
AnalyticsService* g_current = nullptr;
}

std::string AnalyticsParamsToJson(const AnalyticsParams& params) {
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const AnalyticsParam& p : params) {
        std::visit([&](const auto& v) { j[p.key] = v; }, p.value);
    }
    return j.dump();
}

AnalyticsService* AnalyticsService::Current() { return g_current; }
void AnalyticsService::SetCurrent(AnalyticsService* service) { g_current = service; }

void MemoryAnalytics::ReportEvent(const std::string& name, const AnalyticsParams& params) {
    buffered_.push_back({name, params});
}

void MemoryAnalytics::Flush() {
    ++flushes_;
    for (Event& e : buffered_) sent_.push_back(std::move(e));
    buffered_.clear();
}

}  // namespace engine
