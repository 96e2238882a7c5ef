// Decoding clips from WAV and OGG files, and what a broken clip file reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sndfile.h>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "support/temp_dir.h"

namespace {

// A mono 16-bit PCM WAV file of `frames` samples.
std::string Wav(int rate, int frames, int16_t value = 1000, int channels = 1) {
    const uint32_t data = static_cast<uint32_t>(frames * channels * 2);
    std::string s;
    auto u32 = [&](uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    s += "RIFF";
    u32(36 + data);
    s += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * 2));
    u16(static_cast<uint16_t>(channels * 2));
    u16(16);
    s += "data";
    u32(data);
    for (int i = 0; i < frames * channels; ++i) u16(static_cast<uint16_t>(i % 2 ? value : -value));
    return s;
}

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::string& ShippedOgg() {
    static const std::string bytes = ReadBytes(std::string(CUTBOARD_SOURCE_DATA_DIR) + "/audio/level_lose.ogg");
    return bytes;
}

// Where an Ogg file's last page starts.
size_t LastPageStart(const std::string& ogg) { return ogg.rfind("OggS"); }

// The shipped Ogg file with byte `at` of its Vorbis identification header set to `value`, the
// first page's checksum made to match again.
std::string WithIdHeaderByte(std::string ogg, size_t at, unsigned char value) {
    auto* b = reinterpret_cast<unsigned char*>(ogg.data());
    const size_t segments = b[26];
    size_t length = 27 + segments;
    for (size_t i = 0; i < segments; ++i) length += b[27 + i];
    b[27 + segments + at] = value;
    std::memset(b + 22, 0, 4);
    uint32_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint32_t{b[i]} << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    for (int k = 0; k < 4; ++k) b[22 + k] = static_cast<unsigned char>(crc >> (8 * k));
    return ogg;
}

std::string Flipped(std::string bytes, size_t at) {
    bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
    return bytes;
}

TEST(AudioClip, DecodesWavWithItsLengthChannelsAndName) {
    TempDir dir;
    dir.Write("audio/chop.wav", Wav(22050, 11025, 1000, 2));
    std::string error;
    auto clip = engine::DecodeAudioFile(dir / "audio/chop.wav", error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "chop");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->frames(), 11025);
    EXPECT_FLOAT_EQ(clip->length, 0.5f);
    EXPECT_EQ(clip->samples()[1], 1000);
}

TEST(AudioClip, ShippedClipsLoadThroughTheAssetDatabaseAsWavAndOgg) {
    engine::RegisterAudioTypes();
    engine::AssetDatabase db(CUTBOARD_SOURCE_DATA_DIR);
    const auto* win = db.Load<engine::AudioClip>("audio/level_win.ogg");
    const auto* chop = db.Load<engine::AudioClip>("audio/cut_good.wav");
    ASSERT_TRUE(win && chop);
    EXPECT_EQ(win->name, "level_win");
    EXPECT_NEAR(win->length, 1.35, 0.01);
    EXPECT_NEAR(chop->length, 0.22, 0.001);
    EXPECT_EQ(chop->channels, 1);
    // Vorbis decodes to floats: the clip must come out at its level (a peak near -4 dBFS for
    // both), not as silence.
    for (const engine::AudioClip* c : {win, chop}) {
        int peak = 0;
        for (int16_t v : c->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 16000) << c->name;
        EXPECT_LT(peak, 32767) << c->name;
    }
}

TEST(AudioClip, FloatSourcesKeepTheLevelTheFileHoldsThem) {
    // A float WAV at a quarter of full scale, and the shipped music (Vorbis) made to peak
    // near -14 dBFS: neither is raised to full scale, which would undo the mix.
    TempDir dir;
    const std::string path = dir.path() + "/quarter.wav";
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_TRUE(out);
    std::vector<float> wave(800);
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i % 2 ? 0.25f : -0.25f);
    sf_writef_float(out, wave.data(), static_cast<sf_count_t>(wave.size()));
    sf_close(out);

    struct Case {
        std::string file;
        int low, high;  // the peak expected, as a 16-bit sample
    };
    for (const Case& c : {Case{path, 8150, 8240}, Case{std::string(CUTBOARD_SOURCE_DATA_DIR) + "/audio/music_kitchen.ogg", 6000, 9000}}) {
        std::string error;
        auto clip = engine::DecodeAudioFile(c.file, error);
        ASSERT_TRUE(clip) << error;
        int peak = 0;
        for (int16_t v : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GE(peak, c.low) << c.file;
        EXPECT_LE(peak, c.high) << c.file;
    }
}

TEST(AudioClip, AnOggClipDecodesAtFirstUseAsTheFileDecodesOnItsOwn) {
    for (const char* name : {"audio/level_win.ogg", "audio/level_lose.ogg"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(CUTBOARD_SOURCE_DATA_DIR) + "/" + name;
        std::string error;
        const auto clip = engine::DecodeAudioFile(path, error);
        ASSERT_TRUE(clip) << error;
        const int64_t framesBefore = clip->frames();
        // The same file read whole by the sound library as floats, at the file's own scale.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        std::vector<float> floats(static_cast<size_t>(info.frames * info.channels));
        floats.resize(static_cast<size_t>(sf_readf_float(file, floats.data(), info.frames) * info.channels));
        sf_close(file);
        std::vector<int16_t> direct;
        for (float f : floats) direct.push_back(static_cast<int16_t>(std::lround(std::clamp(f, -1.0f, 1.0f) * 32767.0f)));
        EXPECT_EQ(framesBefore, info.frames);
        EXPECT_EQ(clip->samples(), direct);
        EXPECT_EQ(clip->frames(), framesBefore);
        EXPECT_EQ(clip->samples().data(), clip->samples().data()) << "decoded once";
    }
}

TEST(AudioClip, BrokenClipFilesAreDataErrorsNamingTheFile) {
    engine::RegisterAudioTypes();
    TempDir dir;
    std::string truncated = Wav(44100, 100);
    truncated.resize(30);
    struct Case {
        std::string file, bytes, problem;
    } cases[] = {
        {"audio/text.wav", "this is not sound", "not a sound file that can be read"},
        {"audio/cut.wav", truncated, "not a sound file that can be read"},
        {"audio/empty.ogg", "", "not a sound file that can be read"},
        {"audio/silent.wav", Wav(44100, 0), "holds no sound"},
        {"audio/slow.wav", Wav(2000, 100), "sample rate 2000 Hz is outside 8000..192000"},
        // Compressed clips decode at first use; their pages are checked when they load.
        {"audio/cut.ogg", ShippedOgg().substr(0, ShippedOgg().size() - 100), "not a sound file that can be read (cut off)"},
        {"audio/unended.ogg", ShippedOgg().substr(0, LastPageStart(ShippedOgg())), "not a sound file that can be read (cut off)"},
        {"audio/damaged.ogg", Flipped(ShippedOgg(), ShippedOgg().size() / 2), "not a sound file that can be read (damaged page)"},
        {"audio/trailing.ogg", ShippedOgg() + "junk", "not a sound file that can be read"},
        {"audio/three.ogg", WithIdHeaderByte(ShippedOgg(), 11, 3), "3 channels; a clip has 1 or 2"},
        {"audio/slow.ogg", WithIdHeaderByte(WithIdHeaderByte(ShippedOgg(), 13, 0x07), 12, 0xd0),
         "sample rate 2000 Hz is outside 8000..192000"},
        {"audio/blocks.ogg", WithIdHeaderByte(ShippedOgg(), 28, 0x5b), "not a sound file that can be read (a damaged Vorbis header)"},
    };
    engine::AssetDatabase db(dir.path());
    for (const Case& c : cases) {
        dir.Write(c.file, c.bytes);
        try {
            db.Load<engine::AudioClip>(c.file);
            ADD_FAILURE() << c.file << " loaded";
        } catch (const engine::DataError& e) {
            EXPECT_EQ(e.file(), c.file);
            EXPECT_NE(e.problem().find(c.problem), std::string::npos) << c.file << ": " << e.what();
        }
    }
    try {
        db.Load<engine::AudioClip>("audio/missing.wav");
        ADD_FAILURE() << "a missing clip loaded";
    } catch (const engine::DataError& e) {
        EXPECT_STREQ(e.what(), "audio/missing.wav: (top): no such file");
    }
}

}  // namespace
