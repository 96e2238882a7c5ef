// The save directory as it is in the wild: shared by games running at once, left behind by a
// game that was killed, made of files the game did not make or can't reach. Whatever is
// there, the game plays, the commands exit with their code and a message naming the file,
// and what was saved survives.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "run_cutboard.h"
#include "support/sqlite_lock.h"

using testing_app::RunCutboard;
using testing_app::RunOutput;
using testing_app::TempDir;
namespace fs = std::filesystem;

namespace {

size_t StoredEvents(const TempDir& save) {
    const RunOutput r = RunCutboard({"analytics", "--save-dir", save.str(), "export"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.Lines().size();
}

// Runs `count` copies of the command at once; their outputs in order.
std::vector<RunOutput> RunTogether(int count, const std::vector<std::string>& args) {
    std::vector<RunOutput> out(static_cast<size_t>(count));
    std::vector<std::thread> runs;
    for (int i = 0; i < count; ++i) runs.emplace_back([&, i] { out[static_cast<size_t>(i)] = RunCutboard(args); });
    for (auto& t : runs) t.join();
    return out;
}

// One level played sends three events: its start, its finish and the next level's start.
constexpr size_t kEventsOfOneLevel = 3;

TEST(SaveDir, EveryEventIsStoredWhileAnotherProcessHoldsTheStoreOrGamesShareIt) {
    TempDir save;
    const std::vector<std::string> play = {"--headless", "--autoplay", "--levels", "1", "--save-dir", save.str()};
    ASSERT_EQ(RunCutboard(play).exitCode, 0);
    ASSERT_EQ(StoredEvents(save), kEventsOfOneLevel);

    // Held for a second from before the game starts to after it ends.
    {
        SqliteLock lock((save.path() / "analytics.sqlite").string());
        ASSERT_TRUE(lock.held());
        lock.ReleaseAfter(1.0);
        const RunOutput r = RunCutboard(play);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("is in use by another process; events are queued until it is free"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(StoredEvents(save), 2 * kEventsOfOneLevel);

    // Eight games at once, three times over.
    for (int round = 0; round < 3; ++round)
        for (const RunOutput& r : RunTogether(8, play)) EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(StoredEvents(save), (2 + 24) * kEventsOfOneLevel);
}

TEST(SaveDir, SettingsWrittenByManyProcessesAtOnceIntoAFreshDirectoryAllArrive) {
    for (int round = 0; round < 3; ++round) {
        TempDir save;
        std::vector<RunOutput> out(16);
        std::vector<std::thread> runs;
        for (int i = 0; i < 16; ++i)
            runs.emplace_back([&, i] {
                out[static_cast<size_t>(i)] =
                    RunCutboard({"prefs", "--save-dir", save.str(), "set", "key" + std::to_string(i), std::to_string(i)});
            });
        for (auto& t : runs) t.join();
        for (const RunOutput& r : out) {
            EXPECT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(r.err, "");
        }
        const RunOutput list = RunCutboard({"prefs", "--save-dir", save.str(), "list"});
        EXPECT_EQ(list.Lines().size(), 16u) << list.out;
    }
}

}  // namespace
