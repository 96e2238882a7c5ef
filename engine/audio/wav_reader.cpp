#include "engine/audio/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine {

namespace {

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct WavLayout {
    int encoding = 0;  // 1 integer PCM, 3 IEEE float
    int bits = 0;
    int channels = 0;
    int sampleRate = 0;
    size_t dataAt = 0, dataBytes = 0;
};

bool ReadWavLayout(const std::string& bytes, WavLayout& w, std::string& why) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    if (n < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) {
        why = "File contains data in an unknown format.";
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= n;) {
        const uint32_t size = Le32(p + at + 4);
        const size_t body = at + 8;
        const size_t available = n - body;
        if (std::memcmp(p + at, "fmt ", 4) == 0) {
            if (size < 16 || size > available) break;
            w.encoding = Le16(p + body);
            w.channels = Le16(p + body + 2);
            w.sampleRate = static_cast<int>(Le32(p + body + 4));
            w.bits = Le16(p + body + 14);
            // WAVE_FORMAT_EXTENSIBLE names the real encoding in its sub-format's first two bytes.
            if (w.encoding == 0xFFFE && size >= 40) w.encoding = Le16(p + body + 24);
            haveFormat = true;
        } else if (std::memcmp(p + at, "data", 4) == 0) {
            if (!haveFormat) break;
            w.dataAt = body;
            // A writer that died before it set the size leaves the rest of the file as data.
            w.dataBytes = std::min<size_t>(size, available);
            const bool integer = w.encoding == 1 && (w.bits == 8 || w.bits == 16 || w.bits == 24 || w.bits == 32);
            const bool real = w.encoding == 3 && (w.bits == 32 || w.bits == 64);
            if (!integer && !real) {
                why = "the WAV file's encoding can't be read (format " + std::to_string(w.encoding) + ", " +
                      std::to_string(w.bits) + " bits)";
                return false;
            }
            return true;
        }
        at = body + size + (size & 1u);  // chunks are padded to an even size
        if (at < body) break;  // overflow on a damaged size
    }
    why = "the WAV file has no sound data";
    return false;
}

double FloatSample(const unsigned char* s, int bits) {
    if (bits == 32) {
        float f;
        const uint32_t u = Le32(s);
        std::memcpy(&f, &u, 4);
        return f;
    }
    const uint64_t u = static_cast<uint64_t>(Le32(s)) | static_cast<uint64_t>(Le32(s + 4)) << 32;
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Integer samples keep their top 16 bits, as libsndfile reads them.
int16_t IntegerSample(const unsigned char* s, int bits) {
    switch (bits) {
        case 8: return static_cast<int16_t>((static_cast<int>(s[0]) - 128) * 256);
        case 16: return static_cast<int16_t>(Le16(s));
        case 24: return static_cast<int16_t>(Le16(s + 1));
        default: return static_cast<int16_t>(Le16(s + 2));
    }
}

}  // namespace

bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, std::string& why) {
    WavLayout w;
    if (!ReadWavLayout(bytes, w, why)) return false;
    const size_t width = static_cast<size_t>(w.bits / 8) * static_cast<size_t>(w.channels);
    const size_t frames = width ? w.dataBytes / width : 0;
    if (frames == 0) {
        why = "the sound data can't be decoded";
        return false;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data()) + w.dataAt;
    const size_t count = frames * static_cast<size_t>(w.channels);
    const size_t step = static_cast<size_t>(w.bits / 8);
    samples.resize(count);
    if (w.encoding == 1) {
        for (size_t i = 0; i < count; ++i) samples[i] = IntegerSample(data + i * step, w.bits);
        return true;
    }
    // Float files hold -1..1 and keep the level they hold, as the desktop decoder reads them.
    for (size_t i = 0; i < count; ++i) {
        const double f = FloatSample(data + i * step, w.bits);
        const double v = std::isfinite(f) ? std::clamp(f, -1.0, 1.0) : 0.0;
        samples[i] = static_cast<int16_t>(std::lround(v * 32767.0));
    }
    return true;
}

bool ProbeWav(const std::string& bytes, SoundFileInfo& info, std::string& why) {
    WavLayout w;
    if (!ReadWavLayout(bytes, w, why)) return false;
    info.format = SoundFileInfo::Format::Wav;
    info.channels = w.channels;
    info.sampleRate = w.sampleRate;
    const size_t width = static_cast<size_t>(w.bits / 8) * static_cast<size_t>(w.channels);
    info.frames = width ? static_cast<int64_t>(w.dataBytes / width) : 0;
    return true;
}

}  // namespace engine
