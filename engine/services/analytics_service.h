#pragma once
// The analytics service: named events with a parameter map, handed to whichever sink the host
// installed. Game code reaches it through Current(); with no sink installed events are dropped.
//
// Main thread only.
#include <string>
#include <variant>
#include <vector>

namespace engine {

using AnalyticsValue = std::variant<int, bool, std::string>;

struct AnalyticsParam {
    std::string key;
    AnalyticsValue value;
};

// Keys in insertion order: the order the event was built in is the order it is stored and shown.
using AnalyticsParams = std::vector<AnalyticsParam>;

// {"key": value, ...} in the map's order; integers and booleans as JSON numbers and booleans.
std::string AnalyticsParamsToJson(const AnalyticsParams& params);

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    // Buffers one event.
    virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
    // Sends (stores) every buffered event now.
    virtual void Flush() = 0;

    // The installed sink, or null.
    static AnalyticsService* Current();
    static void SetCurrent(AnalyticsService* service);
};

// Keeps every event in memory, flushed or not; tests read it back.
class MemoryAnalytics final : public AnalyticsService {
public:
    struct Event {
        std::string name;
        AnalyticsParams params;
    };
    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
    void Flush() override;

    const std::vector<Event>& sent() const { return sent_; }
    int flushes() const { return flushes_; }

private:
    std::vector<Event> buffered_;
    std::vector<Event> sent_;
    int flushes_ = 0;
};

}  // namespace engine
