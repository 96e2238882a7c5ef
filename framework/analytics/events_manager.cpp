#include "framework/analytics/events_manager.h"

#include "engine/core/log.h"

namespace Kobu::Analytics {

EventsManager& EventsManager::Instance() {
    static EventsManager instance;
    return instance;
}

std::string EventsManager::FormatEventsData(const engine::AnalyticsParams& params) {
    std::string text;
    for (const engine::AnalyticsParam& p : params) {
        text += ' ';
        text += p.key;
        if (const int* i = std::get_if<int>(&p.value))
            text += std::to_string(*i);
        else if (const bool* b = std::get_if<bool>(&p.value))
            text += *b ? "True" : "False";
        else
            text += std::get<std::string>(p.value);
    }
    return "SendEvent: " + text;
}

void EventsManager::DebugLogEventsData(const engine::AnalyticsParams& params) {
    engine::Log::Info(FormatEventsData(params));
}

void EventsManager::Send(const std::string& name, const engine::AnalyticsParams& params) {
    DebugLogEventsData(params);
    if (engine::AnalyticsService* service = engine::AnalyticsService::Current()) {
        service->ReportEvent(name, params);
        service->Flush();
    }
}

void EventsManager::SendLevelStart(int level_number, const std::string& level_name, int level_count, int level_loop,
                                   bool level_random, const std::string& level_diff) {
    Send("level_start", {{"level_number", level_number},
                         {"level_name", level_name},
                         {"level_count", level_count},
                         {"level_diff", level_diff},
                         {"level_loop", level_loop},
                         {"level_random", level_random}});
}

void EventsManager::SendLevelFinish(int level_number, const std::string& level_name, int level_count, int level_loop,
                                    const std::string& level_result, int time, int progress, bool level_random,
                                    const std::string& level_diff) {
    Send("level_finish", {{"level_number", level_number},
                          {"level_name", level_name},
                          {"level_count", level_count},
                          {"level_diff", level_diff},
                          {"level_loop", level_loop},
                          {"level_random", level_random},
                          {"result", level_result},
                          {"time", time},
                          {"progress", progress}});
}

}  // namespace Kobu::Analytics
