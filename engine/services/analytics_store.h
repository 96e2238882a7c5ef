#pragma once
// The shipped analytics sink: every flushed event is appended to "analytics.sqlite" in the save
// directory, one row per event with its name, its parameters as JSON, the time it was reported
// and the id of the run (session) that reported it. A flush is one transaction, synced before it
// returns, so a crash loses nothing already flushed.
//
// A damaged file is moved aside with a warning and a new one is started; a save directory that
// can't be written keeps events in memory for the run, with one warning. Neither stops the game.
// While another process holds the file (another game on the same save directory) the events
// are queued in memory: each flush tries again after a short wait, and the store's end waits
// longer, so that none is lost.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/sqlite_file.h"
#include "engine/services/analytics_service.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct StoredAnalyticsEvent {
    int64_t id = 0;
    std::string session;
    std::string time;  // UTC, "2026-12-24T10:15:30.125Z"
    std::string name;
    std::string params;  // JSON object, keys in the order they were reported
};

class AnalyticsStore final : public AnalyticsService {
public:
    static constexpr const char* kFileName = "analytics.sqlite";

    // Never null. `warning`, if given, receives what was logged while opening. The waits for a
    // busy file are measured by `clock` (the steady clock unless given).
    static std::unique_ptr<AnalyticsStore> Open(const std::string& saveDir, std::string* warning = nullptr,
                                                sqlite_file::Deadline::Clock clock = {});
    ~AnalyticsStore() override;
    AnalyticsStore(const AnalyticsStore&) = delete;
    AnalyticsStore& operator=(const AnalyticsStore&) = delete;

    void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
    void Flush() override;

    const std::string& session() const { return session_; }
    const std::string& path() const { return path_; }
    bool InMemoryOnly() const { return path_.empty(); }

    // Every stored event of the file at `path`, oldest first. A missing file reads as no events.
    // False, with `error` set ("path: why"), when the file can't be read as an event store.
    static bool Read(const std::string& path, std::vector<StoredAnalyticsEvent>& out, std::string& error);

private:
    AnalyticsStore() = default;
    // Opens the file into db_, waiting for another process that holds it at each of
    // `attempts` tries, all of them within `deadline`.
    int Connect(const sqlite_file::Deadline& deadline, int attempts);
    // Writes what is queued in one transaction, likewise (opening the file first if need be);
    // the SQLite code of the last try.
    int Write(const sqlite_file::Deadline& deadline, int attempts);
    int WriteQueued();
    struct Pending {
        std::string time;
        std::string name;
        std::string params;
    };

    std::string path_;
    std::string session_;
    ::sqlite3* db_ = nullptr;
    ::sqlite3_stmt* insert_ = nullptr;
    std::deque<Pending> pending_;
    sqlite_file::Deadline::Clock clock_;
    bool writeFailing_ = false;  // a failing disk is reported once, not at every flush
    bool busyWarned_ = false;    // and so is a file held by another process
    bool overflowWarned_ = false;
};

}  // namespace engine
