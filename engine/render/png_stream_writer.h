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

    // Starts the file and writes the header. The image is written to a new file beside `path`
    // that replaces it once Finish succeeds; a `path` that exists and is no regular file (a
    // device, a FIFO, a folder) is refused. On failure returns false with `error` set to
    // "path: why".
    bool Open(const std::string& path, int width, int height, std::string& error);
    // `rows` rows of width × 4 bytes each, in order from the top.
    bool WriteRows(const uint8_t* rgba, int rows, std::string& error);
    // After the last row: ends the data, closes the file and puts it in place of `path`. An
    // image with fewer rows than the header promised is an error, and so is any failed write;
    // what was at `path` then stays as it was, and the new file is removed.
    bool Finish(std::string& error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
