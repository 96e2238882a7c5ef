#pragma once
// A fresh save directory for a benchmark's game, removed afterwards, so runs never read each
// other's progress, and the options of a headless run of the shipped gameplay scene that
// keeps its progress there.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/options.h"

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
    app::Options HeadlessOptions() const {
        app::Options o;
        o.mode = app::Mode::Headless;
        o.saveDir = path.string();
        o.dataDir = CUTBOARD_SOURCE_DATA_DIR;
        o.scene = "Gameplay";
        return o;
    }
    SaveDir(const SaveDir&) = delete;
    SaveDir& operator=(const SaveDir&) = delete;
};

}  // namespace bench
