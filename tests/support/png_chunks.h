#pragma once
// Finding and re-sealing the chunks of a PNG file's bytes, for tests that damage an image
// behind sound checksums.
#include <cstddef>
#include <cstdint>
#include <string>

namespace png_chunks {

inline uint32_t BigEndian(const std::string& s, size_t at) {
    return (uint32_t{uint8_t(s[at])} << 24) | (uint32_t{uint8_t(s[at + 1])} << 16) |
           (uint32_t{uint8_t(s[at + 2])} << 8) | uint32_t{uint8_t(s[at + 3])};
}

// Where the image data chunk's length field starts.
inline size_t DataChunk(const std::string& png) {
    size_t at = 8;
    while (at + 8 <= png.size() && png.compare(at + 4, 4, "IDAT") != 0) at += 12 + BigEndian(png, at);
    return at;
}

// Writes the checksum of the chunk whose length field starts at `chunk`.
inline void Reseal(std::string& png, size_t chunk) {
    const uint32_t length = BigEndian(png, chunk);
    uint32_t c = 0xffffffffu;
    for (size_t i = chunk + 4; i < chunk + 8 + length; ++i) {
        c ^= uint8_t(png[i]);
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    }
    c ^= 0xffffffffu;
    for (int k = 0; k < 4; ++k) png[chunk + 8 + length + k] = char(c >> (24 - 8 * k));
}

}  // namespace png_chunks
