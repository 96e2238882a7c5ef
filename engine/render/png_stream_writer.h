#pragma once
// Writes an RGBA8 image to a PNG file a few rows at a time, so that saving a frame never holds
// the whole picture (or its compressed form) in memory: rows go in from the top, each filtered
// the way that suits it best, and the compressed bytes go to the file as they come.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class PngStreamWriter {
public:
    PngStreamWriter();
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    // Creates the file and writes the header. On failure returns false with `error` set to
    // "path: why".
    bool Open(const std::string& path, int width, int height, std::string& error);
    // `rows` rows of width × 4 bytes each, in order from the top.
    bool WriteRows(const uint8_t* rgba, int rows, std::string& error);
    // After the last row: ends the data and closes the file. A file with fewer rows than the
    // header promised is an error, and so is any failed write; the file is then removed.
    bool Finish(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
