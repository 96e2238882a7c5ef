#pragma once
// A fresh save directory for a benchmark's game, removed afterwards, so runs never read each
// other's progress.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace bench {

struct SaveDir {
    std::filesystem::path path;
    SaveDir() {
        std::string t = (std::filesystem::temp_directory_path() / "cutboard-bench-XXXXXX").string();
        if (!mkdtemp(t.data())) std::abort();
        path = t;
    }
    ~SaveDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    SaveDir(const SaveDir&) = delete;
    SaveDir& operator=(const SaveDir&) = delete;
};

}  // namespace bench
