#include "engine/render/png_stream_writer.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/core/replacing_file.h"

namespace engine {

namespace {

constexpr size_t kChunkBytes = 64 * 1024;  // compressed bytes per image data chunk

void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

}  // namespace

struct PngStreamWriter::Impl {
    std::string path;
    ReplacingFile output;  // the image replaces the file at `path` only once it is whole
    FILE* file = nullptr;  // output's stream
    int width = 0, height = 0, written = 0;
    bool failed = false;
    z_stream z{};
    bool zOpen = false;
    std::vector<uint8_t> previous, filtered, best, out;

    ~Impl() {
        if (zOpen) deflateEnd(&z);
    }

    bool Fail(const std::string& why, std::string& error) {
        failed = true;
        error = path + ": " + why;
        return false;
    }

    bool Chunk(const char* type, const uint8_t* data, size_t size) {
        uint8_t head[8];
        Put32(head, static_cast<uint32_t>(size));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
        if (size) crc = crc32(crc, data, static_cast<uInt>(size));
        uint8_t tail[4];
        Put32(tail, static_cast<uint32_t>(crc));
        return std::fwrite(head, 1, 8, file) == 8 && (size == 0 || std::fwrite(data, 1, size, file) == size) &&
               std::fwrite(tail, 1, 4, file) == 4;
    }

    // Compresses `size` bytes (or ends the stream) and sends every full chunk of output.
    bool Deflate(const uint8_t* data, size_t size, bool last) {
        z.next_in = const_cast<Bytef*>(data);
        z.avail_in = static_cast<uInt>(size);
        for (;;) {
            z.next_out = out.data() + (kChunkBytes - z.avail_out);
            const int r = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (r == Z_STREAM_ERROR) return false;
            if (z.avail_out == 0) {
                if (!Chunk("IDAT", out.data(), kChunkBytes)) return false;
                z.avail_out = kChunkBytes;
                continue;
            }
            if (last ? r == Z_STREAM_END : z.avail_in == 0) break;
        }
        if (last && z.avail_out < kChunkBytes && !Chunk("IDAT", out.data(), kChunkBytes - z.avail_out)) return false;
        return true;
    }

    // The filter that leaves the smallest sum of bytes (as signed values) for this row.
    const uint8_t* FilterRow(const uint8_t* row) {
        const size_t n = static_cast<size_t>(width) * 4;
        long bestScore = -1;
        for (int type = 0; type < 5; ++type) {
            filtered[0] = static_cast<uint8_t>(type);
            long score = 0;
            for (size_t i = 0; i < n; ++i) {
                const int a = i >= 4 ? row[i - 4] : 0, b = previous[i], c = i >= 4 ? previous[i - 4] : 0;
                int predicted = 0;
                switch (type) {
                    case 1: predicted = a; break;
                    case 2: predicted = b; break;
                    case 3: predicted = (a + b) / 2; break;
                    case 4: predicted = Paeth(a, b, c); break;
                    default: break;
                }
                const auto v = static_cast<uint8_t>(row[i] - predicted);
                filtered[i + 1] = v;
                score += std::abs(static_cast<int8_t>(v));
            }
            if (bestScore < 0 || score < bestScore) {
                bestScore = score;
                best.swap(filtered);
            }
        }
        std::memcpy(previous.data(), row, n);
        return best.data();
    }
};

PngStreamWriter::PngStreamWriter() : impl_(std::make_unique<Impl>()) {}
PngStreamWriter::~PngStreamWriter() = default;

bool PngStreamWriter::Open(const std::string& path, int width, int height, std::string& error) {
    Impl& s = *impl_;
    s.path = path;
    if (width <= 0 || height <= 0) return s.Fail("an image needs a size", error);
    s.width = width;
    s.height = height;
    if (const std::string problem = OutputPathProblem(path); !problem.empty()) return s.Fail(problem, error);
    std::string why;
    if (!s.output.Open(path, why)) return s.Fail("can't write the image (" + why + ")", error);
    s.file = s.output.stream();
    const size_t row = static_cast<size_t>(width) * 4;
    s.previous.assign(row, 0);
    s.filtered.assign(row + 1, 0);
    s.best.assign(row + 1, 0);
    s.out.assign(kChunkBytes, 0);
    if (deflateInit(&s.z, 6) != Z_OK) return s.Fail("can't start compressing the image", error);
    s.zOpen = true;
    s.z.avail_out = kChunkBytes;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    uint8_t header[13] = {};
    Put32(header, static_cast<uint32_t>(width));
    Put32(header + 4, static_cast<uint32_t>(height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // RGBA
    if (std::fwrite(kSignature, 1, 8, s.file) != 8 || !s.Chunk("IHDR", header, sizeof header))
        return s.Fail("can't write the image", error);
    return true;
}

bool PngStreamWriter::WriteRows(const uint8_t* rgba, int rows, std::string& error) {
    Impl& s = *impl_;
    if (s.failed || !s.file) return s.Fail("can't write the image", error);
    if (rows < 0 || s.written + rows > s.height) return s.Fail("more rows than the image has", error);
    const size_t row = static_cast<size_t>(s.width) * 4;
    for (int y = 0; y < rows; ++y, ++s.written)
        if (!s.Deflate(s.FilterRow(rgba + row * y), row + 1, false)) return s.Fail("can't write the image", error);
    return true;
}

bool PngStreamWriter::Finish(std::string& error) {
    Impl& s = *impl_;
    if (s.failed || !s.file) return s.Fail("can't write the image", error);
    if (s.written != s.height) return s.Fail("the image has fewer rows than its size", error);
    if (!s.Deflate(nullptr, 0, true) || !s.Chunk("IEND", nullptr, 0)) return s.Fail("can't write the image", error);
    s.file = nullptr;
    std::string why;
    if (!s.output.Commit(why)) return s.Fail("can't write the image (" + why + ")", error);
    return true;
}

}  // namespace engine
