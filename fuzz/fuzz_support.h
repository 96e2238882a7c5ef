#pragma once
// What the fuzz targets share: a scratch copy of the shipped data (so fuzzed files may link to
// real templates, materials and colours) and a way to write one input into it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fuzz_support {

namespace fs = std::filesystem;

// The data directory the targets read: a copy of the shipped data with a "fuzz" folder for
// the input. Made once per process, in memory-backed storage when the machine has it.
inline const std::string& DataDir() {
    // Never freed: the exit handler that removes the copy still reads it.
    static const std::string& dir = *new std::string([] {
        const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "cutboard-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        const fs::path to = fs::path(tmpl) / "data";
        fs::copy(CUTBOARD_SOURCE_DATA_DIR, to, fs::copy_options::recursive);
        fs::create_directories(to / "fuzz");
        // A buffer file for models that name one.
        std::ofstream(to / "fuzz" / "buffer.bin", std::ios::binary) << std::string(44, '\0');
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::path(DataDir()).parent_path(), ec);
        });
        return to.string();
    }());
    return dir;
}

// Writes the input as `name` under the data directory's "fuzz" folder; returns the link.
inline std::string WriteInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string link = "fuzz/" + name;
    std::ofstream out(fs::path(DataDir()) / link, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return link;
}

}  // namespace fuzz_support
