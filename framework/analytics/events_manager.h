#pragma once
// Builds the level analytics events, writes each to the log as "SendEvent: " with its
// parameters, and hands it to the analytics service, asking it to send at once.
#include <string>

#include "engine/services/analytics_service.h"

namespace Kobu::Analytics {

class EventsManager {
public:
    // The one manager, made at first use.
    static EventsManager& Instance();

    void SendLevelStart(int level_number, const std::string& level_name, int level_count, int level_loop,
                        bool level_random, const std::string& level_diff);
    void SendLevelFinish(int level_number, const std::string& level_name, int level_count, int level_loop,
                         const std::string& level_result, int time, int progress, bool level_random,
                         const std::string& level_diff);

    // "SendEvent: " and, for each parameter in order, a space, the key and the value with nothing
    // between them (booleans as "True" / "False").
    static void DebugLogEventsData(const engine::AnalyticsParams& params);
    static std::string FormatEventsData(const engine::AnalyticsParams& params);

private:
    EventsManager() = default;
    static void Send(const std::string& name, const engine::AnalyticsParams& params);
};

}  // namespace Kobu::Analytics
