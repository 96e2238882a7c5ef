#pragma once
// Another process's hold on a SQLite file, as a second connection in the test: an exclusive
// lock, so that nothing else can read or write the file until it is released.
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

class SqliteLock {
public:
    explicit SqliteLock(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            held_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~SqliteLock() {
        if (releaser_.joinable()) releaser_.join();
        Release();
    }
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

    bool held() const { return held_; }
    void Release() {
        if (db_) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db_);
        }
        db_ = nullptr;
    }
    // Lets go after `seconds`, from another thread.
    void ReleaseAfter(double seconds) {
        releaser_ = std::thread([this, seconds] {
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
            Release();
        });
    }

private:
    sqlite3* db_ = nullptr;
    bool held_ = false;
    std::thread releaser_;
};
