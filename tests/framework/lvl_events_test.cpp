// Level analytics: the two events per level, their parameters and their log line.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/wall_clock.h"
#include "engine/services/analytics_service.h"
#include "framework/analytics/events_manager.h"
#include "framework/analytics/lvl_events.h"

namespace {

using Kobu::Analytics::LvlEvents;

// Raises a game's start and end events by hand and checks the analytics events that result, both
// as sent and as logged. The component reaches the game through hooks that return the fixture's
// two events and its level number. Sent events land in an in-memory sink, and time comes from a
// simulated clock, so a test sets level and clock, raises an event and reads the sink.
class LvlEventsTest : public ::testing::Test {
protected:
    LvlEventsTest() {
        engine::AnalyticsService::SetCurrent(&sink);
        engine::WallClock::UseSimulated(engine::WallClock::TimePoint{} + std::chrono::hours(24 * 365 * 50),
                                        [this] { return clock; });
        // Set before the component is created below, so the hooks are in place as soon as it needs
        // them.
        LvlEvents::SetGameHooks({[this] { return &started; }, [this] { return &ended; }, [this] { return level; }});
        events = engine.CreateObject("Analytics")->AddComponent<LvlEvents>();
    }
    // The sink, the clock function and the hooks are global settings that point into this fixture.
    // They're reset here, while the members are still alive, so the next test finds nothing
    // dangling.
    ~LvlEventsTest() override {
        engine::AnalyticsService::SetCurrent(nullptr);
        engine::WallClock::UseSystem();
        LvlEvents::SetGameHooks({});
    }
    // Gives the first parameter with this key as text, whatever its type. An event index out of
    // range throws from at(), while an unknown key gives "<missing>", which fails a comparison
    // with a readable message.
    std::string Param(size_t event, const std::string& key) const {
        for (const auto& p : sink.sent().at(event).params)
            if (p.key == key) {
                if (auto* i = std::get_if<int>(&p.value)) return std::to_string(*i);
                if (auto* b = std::get_if<bool>(&p.value)) return *b ? "true" : "false";
                return std::get<std::string>(p.value);
            }
        return "<missing>";
    }

    engine::Engine engine;
    engine::MemoryAnalytics sink;
    engine::Event<> started;
    engine::Event<bool> ended;
    int level = 0;
    double clock = 0;
    LvlEvents* events = nullptr;
};

TEST_F(LvlEventsTest, AStartAndAWinSendTheirParametersInOrderAndLogThem) {
    engine::LogCapture log;
    // The level counts from 0 but is reported from 1, so 2 goes out as 3 and "Level_3".
    level = 2;
    started.Raise();
    // Whole seconds are sent, cut off and not rounded: 65.9 becomes 65.
    clock = 65.9;
    ended.Raise(true);
    ASSERT_EQ(sink.sent().size(), 2u);
    EXPECT_EQ(sink.flushes(), 2);
    EXPECT_EQ(sink.sent()[0].name, "level_start");
    EXPECT_EQ(engine::AnalyticsParamsToJson(sink.sent()[0].params),
              R"({"level_number":3,"level_name":"Level_3","level_count":3,"level_diff":"standart","level_loop":1,"level_random":false})");
    EXPECT_EQ(sink.sent()[1].name, "level_finish");
    EXPECT_EQ(engine::AnalyticsParamsToJson(sink.sent()[1].params),
              R"({"level_number":3,"level_name":"Level_3","level_count":3,"level_diff":"standart","level_loop":1,"level_random":false,"result":"Won","time":65,"progress":1})");
    // The log runs each key straight into its value and writes False, where the JSON has false.
    EXPECT_TRUE(log.Contains("SendEvent:  level_number3 level_nameLevel_3 level_count3 level_diffstandart level_loop1 level_randomFalse"));
    EXPECT_TRUE(log.Contains("SendEvent:  level_number3 level_nameLevel_3 level_count3 level_diffstandart level_loop1 "
                             "level_randomFalse resultWon time65 progress1"));
}

TEST_F(LvlEventsTest, ALossAndTheLevelNumberAfterTheListLooped) {
    level = 11;  // the twelfth level reached, whatever the list holds
    started.Raise();
    clock = 3;
    ended.Raise(false);
    EXPECT_EQ(Param(1, "result"), "Lost");
    // A loss reports the same progress as a win; result is what tells them apart.
    EXPECT_EQ(Param(1, "progress"), "1");
    EXPECT_EQ(Param(1, "level_number"), "12");
    EXPECT_EQ(Param(1, "level_name"), "Level_12");
}

TEST_F(LvlEventsTest, ASecondStartResetsTheClock) {
    started.Raise();
    clock = 40;
    started.Raise();
    clock = 50.5;
    ended.Raise(true);
    // The two starts are events 0 and 1, so the finish is event 2. 50.5 - 40 = 10.5 gives 10;
    // counted from the first start it would be 50.
    EXPECT_EQ(Param(2, "time"), "10");
}

TEST_F(LvlEventsTest, AFinishWithNoStartReportsZeroSeconds) {
    // Far from 0, so a start time that merely defaulted to 0 would show up as 1000.
    clock = 1000;
    ended.Raise(true);
    EXPECT_EQ(Param(0, "time"), "0");
}

TEST(EventsManager, BooleansPrintAsTrueAndFalse) {
    EXPECT_EQ(Kobu::Analytics::EventsManager::FormatEventsData({{"a", true}, {"b", false}, {"n", -2}}),
              "SendEvent:  aTrue bFalse n-2");
}

}  // namespace
