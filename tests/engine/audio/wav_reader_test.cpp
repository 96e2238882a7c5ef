// The browser build's WAV reader against the desktop's decoder: the same samples from every
// shipped clip and from each encoding it reads, and a clear refusal of what it can't read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/sound_decoder.h"
#include "engine/audio/wav_reader.h"
#include "engine/core/data_file.h"

namespace {

struct WavSpec {
    uint16_t encoding = 1;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t subEncoding = 1;
    int channels = 1;
    int bits = 16;
    int rate = 22050;
    bool oddChunkFirst = false;  // a chunk of odd size (padded) before "fmt "
    int dataSizeExtra = 0;        // a data size larger than the bytes that follow (a cut-off writer)
};

std::string MakeWav(const WavSpec& w, const std::vector<double>& values) {
    std::string s;
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF); };
    auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF); };
    const int width = w.bits / 8;
    const uint32_t data = static_cast<uint32_t>(values.size()) * static_cast<uint32_t>(width);
    s += "RIFF";
    u32(0);  // set below
    s += "WAVE";
    if (w.oddChunkFirst) {
        s += "LIST";
        u32(3);
        s += "abc";
        s += '\0';
    }
    const bool extensible = w.encoding == 0xFFFE;
    s += "fmt ";
    u32(extensible ? 40 : 16);
    u16(w.encoding);
    u16(static_cast<uint16_t>(w.channels));
    u32(static_cast<uint32_t>(w.rate));
    u32(static_cast<uint32_t>(w.rate * w.channels * width));
    u16(static_cast<uint16_t>(w.channels * width));
    u16(static_cast<uint16_t>(w.bits));
    if (extensible) {
        u16(22);
        u16(static_cast<uint16_t>(w.bits));
        u32(w.channels == 1 ? 4 : 3);
        u16(w.subEncoding);
        // The rest of the sub-format GUID: 0000-0010-8000-00aa00389b71.
        for (uint8_t b : {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71})
            s += static_cast<char>(b);
    }
    s += "data";
    u32(data + static_cast<uint32_t>(w.dataSizeExtra));
    const bool real = w.encoding == 3 || (extensible && w.subEncoding == 3);
    for (double v : values) {
        if (real) {
            const float f = static_cast<float>(v);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            u32(u);
        } else if (w.bits == 8) {
            s += static_cast<char>(static_cast<uint8_t>(std::lround(v * 127.0) + 128));
        } else {
            const int64_t full = std::llround(v * (std::pow(2.0, w.bits - 1) - 1));
            for (int i = 0; i < width; ++i) s += static_cast<char>(static_cast<uint64_t>(full) >> (8 * i) & 0xFF);
        }
    }
    const uint32_t riff = static_cast<uint32_t>(s.size() - 8);
    for (int i = 0; i < 4; ++i) s[4 + i] = static_cast<char>(riff >> (8 * i) & 0xFF);
    return s;
}

std::vector<double> Wave(size_t n) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = 0.8 * std::sin(static_cast<double>(i) * 0.05) * (i % 7 ? 1.0 : -0.5);
    return v;
}

// Both readers on the same bytes; `tolerance` in 16-bit steps.
void ExpectSameAsDesktop(const std::string& bytes, const std::string& what, int tolerance) {
    SCOPED_TRACE(what);
    engine::SoundFileInfo desktop, web;
    std::string why;
    ASSERT_TRUE(engine::ProbeSoundFile(bytes, desktop, why)) << why;
    ASSERT_TRUE(engine::ProbeWav(bytes, web, why)) << why;
    EXPECT_EQ(web.format, engine::SoundFileInfo::Format::Wav);
    EXPECT_EQ(web.channels, desktop.channels);
    EXPECT_EQ(web.sampleRate, desktop.sampleRate);
    EXPECT_EQ(web.frames, desktop.frames);
    std::vector<int16_t> a, b;
    ASSERT_TRUE(engine::DecodeSoundFile(bytes, desktop, a, why)) << why;
    ASSERT_TRUE(engine::DecodeWav(bytes, b, why)) << why;
    ASSERT_EQ(a.size(), b.size());
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, tolerance);
}

TEST(WavReader, ShippedClipsDecodeToTheDesktopsSamples) {
    int clips = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(CUTBOARD_SOURCE_DATA_DIR)) {
        if (entry.path().extension() != ".wav") continue;
        std::string bytes, why;
        ASSERT_TRUE(engine::ReadRegularFile(entry.path().string(), engine::kMaxBinaryFileBytes, bytes, why)) << why;
        ExpectSameAsDesktop(bytes, entry.path().string(), 0);
        ++clips;
    }
    EXPECT_GT(clips, 0);
}

TEST(WavReader, EachEncodingReadsAsTheDesktopReadsIt) {
    const std::vector<double> wave = Wave(900);
    struct Case {
        const char* name;
        WavSpec spec;
        int tolerance;
    };
    const Case cases[] = {
        {"8-bit", {1, 1, 1, 8}, 0},
        {"16-bit stereo", {1, 1, 2, 16}, 0},
        {"24-bit", {1, 1, 1, 24}, 0},
        {"32-bit", {1, 1, 1, 32}, 0},
        {"float", {3, 3, 1, 32}, 1},  // double and float products may round a step apart
        {"extensible 16-bit", {0xFFFE, 1, 2, 16}, 0},
        {"a padded chunk before the format", {1, 1, 1, 16, 44100, true}, 0},
    };
    for (const Case& c : cases) ExpectSameAsDesktop(MakeWav(c.spec, wave), c.name, c.tolerance);
}

TEST(WavReader, ACutOffFileKeepsTheFramesItHas) {
    WavSpec w;
    w.dataSizeExtra = 4000;
    std::string why;
    std::vector<int16_t> samples;
    ASSERT_TRUE(engine::DecodeWav(MakeWav(w, Wave(300)), samples, why)) << why;
    EXPECT_EQ(samples.size(), 300u);
}

TEST(WavReader, RefusesWhatItCannotRead) {
    WavSpec adpcm;
    adpcm.encoding = 2;
    const std::string noData = MakeWav(WavSpec{}, {}).substr(0, 36);
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"not a RIFF file", "OggS and then some bytes", "unknown format"},
        {"ADPCM", MakeWav(adpcm, Wave(10)), "format 2"},
        {"no data chunk", noData, "no sound data"},
        {"empty", "", "unknown format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SoundFileInfo info;
        std::string why;
        EXPECT_FALSE(engine::ProbeWav(c.bytes, info, why));
        EXPECT_NE(why.find(c.says), std::string::npos) << why;
        std::vector<int16_t> samples;
        EXPECT_FALSE(engine::DecodeWav(c.bytes, samples, why));
    }
}

}  // namespace
