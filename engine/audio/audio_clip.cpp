#include "engine/audio/audio_clip.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>


#include "engine/audio/sound_decoder.h"
#include "engine/core/data_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextSerial{1};

uint32_t Le32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint32_t OggCrc(const unsigned char* data, size_t size, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n << 24;
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04c11db7u : c << 1;
            t[n] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xff];
    return crc;
}

// Walks an Ogg file's pages: each must lie inside the file with a matching checksum, one
// after the other, and the last must end its stream. Catches cut-off and damaged files
// without decoding anything. Returns "" or why the file is bad.
std::string OggPageProblem(const std::string& text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    size_t at = 0;
    bool ended = false;
    while (at < size) {
        if (size - at < 27 || std::memcmp(bytes + at, "OggS", 4) != 0 || bytes[at + 4] != 0) return "damaged page";
        const size_t segments = bytes[at + 26];
        if (size - at - 27 < segments) return "cut off";
        size_t length = 27 + segments;
        for (size_t i = 0; i < segments; ++i) length += bytes[at + 27 + i];
        if (length > size - at) return "cut off";
        static constexpr unsigned char kZeros[4] = {0, 0, 0, 0};
        uint32_t crc = OggCrc(bytes + at, 22);
        crc = OggCrc(kZeros, 4, crc);
        crc = OggCrc(bytes + at + 26, length - 26, crc);
        if (crc != Le32(bytes + at + 22)) return "damaged page";
        ended = (bytes[at + 5] & 0x04) != 0;
        at += length;
    }
    return ended ? "" : "cut off";
}

// What an Ogg Vorbis file's identification header and last page say, read without the
// decoder: false when the file's first stream is not Vorbis.
struct VorbisHeader {
    int channels = 0, sampleRate = 0;
    int64_t frames = 0;
    bool sound = false;  // the header is one a decoder accepts
};
bool ReadVorbisHeader(const std::string& text, VorbisHeader& h) {
    const auto* b = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    // The pages are whole (OggPageProblem): the first holds the 30-byte identification packet.
    if (size < 28 || (b[5] & 0x02) == 0 || b[26] < 1 || b[27] != 30 || size < 27 + size_t{b[26]} + 30) return false;
    const unsigned char* id = b + 27 + b[26];
    if (id[0] != 1 || std::memcmp(id + 1, "vorbis", 6) != 0) return false;
    const uint32_t version = Le32(id + 7);
    h.channels = id[11];
    const uint32_t rate = Le32(id + 12);
    h.sampleRate = rate > 1000000 ? 1000000 : static_cast<int>(rate);
    const int small = id[28] & 0x0f, large = id[28] >> 4;
    h.sound = version == 0 && h.channels > 0 && rate > 0 && small >= 6 && small <= 13 && large >= small && large <= 13 &&
              (id[29] & 1) == 1;
    // The length: the last granule position of that stream.
    const uint32_t serial = Le32(b + 14);
    for (size_t at = 0; at < size;) {
        size_t length = 27 + b[at + 26];
        for (size_t i = 0; i < b[at + 26]; ++i) length += b[at + 27 + i];
        int64_t granule = 0;
        std::memcpy(&granule, b + at + 6, 8);
        if (Le32(b + at + 14) == serial && granule != -1) h.frames = granule;
        at += length;
    }
    return true;
}
}  // namespace

AudioClip::AudioClip() : serial_(g_nextSerial.fetch_add(1)) {}

const std::vector<int16_t>& AudioClip::samples() const {
    if (!encoded_.empty()) Decode();
    return samples_;
}

int64_t AudioClip::frames() const {
    if (!encoded_.empty()) return encodedFrames_;
    return channels > 0 ? static_cast<int64_t>(samples_.size()) / channels : 0;
}

namespace {
// Decodes a compressed file's bytes into `samples`; "" or why the stream can't be decoded.
std::string DecodeCompressed(const std::string& bytes, int channels, int sampleRate, std::vector<int16_t>& samples) {
    SoundFileInfo expected;
    expected.format = SoundFileInfo::Format::Ogg;
    expected.channels = channels;
    expected.sampleRate = sampleRate;
    std::string why;
    if (!DecodeSoundFile(bytes, expected, samples, why)) {
        samples.clear();
        return why;
    }
    return "";
}
}  // namespace

void AudioClip::Decode() const {
    std::string bytes;
    bytes.swap(encoded_);
    // The bytes decoded when they loaded: only a lack of memory lands here.
    if (const std::string why = DecodeCompressed(bytes, channels, sampleRate, samples_); !why.empty())
        Log::Error(source_ + ": can't decode the sound (" + why + ")");
}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int sampleRate) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = sampleRate;
    clip->samples_ = std::move(samples);
    clip->length = channels > 0 && sampleRate > 0 ? static_cast<float>(clip->frames()) / sampleRate : 0.0f;
    return clip;
}

namespace {
// What makes a file's header unfit for a clip, or "".
std::string HeaderProblem(int channels, int sampleRate, int64_t frames) {
    if (channels < 1 || channels > 2) return std::to_string(channels) + " channels; a clip has 1 or 2";
    if (sampleRate < 8000 || sampleRate > 192000)
        return "sample rate " + std::to_string(sampleRate) + " Hz is outside 8000..192000";
    if (frames <= 0) return "holds no sound";
    // Ten minutes is far beyond any effect; a larger count means a damaged header.
    if (frames > static_cast<int64_t>(sampleRate) * 600) return "longer than ten minutes";
    return "";
}

}  // namespace

std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::filesystem::path(fullPath).stem().string();
    clip->source_ = fullPath;
    // The file is read once; everything after works on its bytes.
    std::string bytes, why;
    if (!ReadRegularFile(fullPath, kMaxBinaryFileBytes, bytes, why)) {
        error = "not a sound file that can be read (" + why + ")";
        return nullptr;
    }
    // A compressed file (Ogg) is checked page by page first (a damaged one can show any
    // length), kept as bytes and decoded at first use. A Vorbis stream's header is read here
    // without the decoder; another codec's by the sound library.
    const bool ogg = bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0;
    bool pagesChecked = false;
    auto checkPages = [&] {
        if (pagesChecked) return true;
        pagesChecked = true;
        if (std::string bad = OggPageProblem(bytes); !bad.empty()) {
            error = "not a sound file that can be read (" + bad + ")";
            return false;
        }
        return true;
    };
    auto keepCompressed = [&](int channels, int sampleRate, int64_t frames) -> std::unique_ptr<AudioClip> {
        if (std::string bad = HeaderProblem(channels, sampleRate, frames); !bad.empty()) {
            error = bad;
            return nullptr;
        }
        // Decoded once to be sure of the stream (a damage behind sound checksums), and let go:
        // the bytes are far smaller than the samples.
        std::vector<int16_t> samples;
        if (std::string bad = DecodeCompressed(bytes, channels, sampleRate, samples); !bad.empty()) {
            error = "not a sound file that can be read (" + bad + ")";
            return nullptr;
        }
        clip->channels = channels;
        clip->sampleRate = sampleRate;
        clip->encodedFrames_ = frames;
        clip->length = static_cast<float>(frames) / static_cast<float>(sampleRate);
        clip->encoded_ = std::move(bytes);
        return std::move(clip);
    };
    if (ogg) {
        if (!checkPages()) return nullptr;
        VorbisHeader h;
        if (ReadVorbisHeader(bytes, h)) {
            if (!h.sound) {
                error = "not a sound file that can be read (a damaged Vorbis header)";
                return nullptr;
            }
            return keepCompressed(h.channels, h.sampleRate, h.frames);
        }
    }
    SoundFileInfo info;
    if (std::string why; !ProbeSoundFile(bytes, info, why)) {
        error = "not a sound file that can be read (" + why + ")";
        return nullptr;
    }
    if (info.format == SoundFileInfo::Format::Other) {
        error = "not a WAV or OGG file";
        return nullptr;
    }
    if (info.format == SoundFileInfo::Format::Ogg) {
        if (!checkPages()) return nullptr;
        return keepCompressed(info.channels, info.sampleRate, info.frames);
    }
    if (std::string bad = HeaderProblem(info.channels, info.sampleRate, info.frames); !bad.empty()) {
        error = bad;
        return nullptr;
    }
    clip->channels = info.channels;
    clip->sampleRate = info.sampleRate;
    if (!DecodeSoundFile(bytes, info, clip->samples_, error)) return nullptr;
    clip->length = static_cast<float>(clip->frames()) / static_cast<float>(clip->sampleRate);
    return clip;
}

std::unique_ptr<Asset> LoadAudioClipFile(const std::string& fullPath, std::string& error) {
    return DecodeAudioFile(fullPath, error);
}

}  // namespace engine
