// The tries a store makes after a busy file share one deadline, so that retrying can't multiply
// the longest wait; measured here by a clock the test moves as SQLite's waits would.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <vector>

#include "engine/platform/sqlite_file.h"

namespace {

using engine::sqlite_file::Deadline;
using engine::sqlite_file::RetryAfterBusy;

struct Tries {
    std::vector<int> waits;  // what each try was allowed to wait for the file
    int waitedMs = 0;        // what the tries waited, on the test's clock
};

// Tries an operation that fails with `rc` until RetryAfterBusy gives up; each try waits the
// whole time allowed (a file held throughout) or, with `waitsFully` false, not at all (SQLite
// gives up at once, as for a read that must become a write).
Tries TryUntilGivenUp(int totalMs, int rc, bool waitsFully) {
    std::chrono::steady_clock::time_point now{};
    Deadline deadline(totalMs, [&] { return now; });
    Tries run;
    int attempt = 0;
    int result = SQLITE_OK;
    do {
        const int allowed = deadline.BusyWaitMs();
        run.waits.push_back(allowed);
        if (waitsFully) {
            now += std::chrono::milliseconds(allowed);
            run.waitedMs += allowed;
        }
        result = rc;
    } while (RetryAfterBusy(result, attempt, deadline));
    return run;
}

TEST(SqliteDeadline, TriesAfterABusyFileEndWithTheDeadline) {
    struct Case {
        const char* what;
        int totalMs, rc;
        bool waitsFully;
        std::vector<int> waits;
    };
    const Case cases[] = {
        {"held throughout, the exit's few seconds", 3000, SQLITE_BUSY, true, {2000, 1000}},
        {"held throughout, one settings write", 2500, SQLITE_BUSY, true, {2000, 500}},
        {"locked by this process's other connection", 3000, SQLITE_LOCKED, true, {2000, 1000}},
        {"a deadline already passed still tries once", 0, SQLITE_BUSY, true, {0}},
        {"busy at once: the number of tries bounds it", 3000, SQLITE_BUSY, false,
         std::vector<int>(engine::sqlite_file::kBusyAttempts, 2000)},
        {"a failure that is no lock is not tried again", 3000, SQLITE_READONLY, true, {2000}},
        {"nor is success", 3000, SQLITE_DONE, true, {2000}},
    };
    for (const Case& c : cases) {
        const Tries run = TryUntilGivenUp(c.totalMs, c.rc, c.waitsFully);
        EXPECT_EQ(run.waits, c.waits) << c.what;
        EXPECT_LE(run.waitedMs, c.totalMs) << c.what;
    }
}

}  // namespace
