#include "engine/audio/audio_clip.h"

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>

#include <sndfile.h>

#include "engine/core/data_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {
std::atomic<uint64_t> g_nextSerial{1};

// A sound file's bytes in memory, read through the sound library's virtual file.
struct MemoryFile {
    const std::string* bytes;
    sf_count_t at = 0;

    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes->size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user) {
        auto& f = *static_cast<MemoryFile*>(user);
        const auto size = static_cast<sf_count_t>(f.bytes->size());
        const sf_count_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? size : 0;
        if (offset < -base || offset > size - base) return -1;
        f.at = base + offset;
        return f.at;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user) {
        auto& f = *static_cast<MemoryFile*>(user);
        const sf_count_t n = std::max<sf_count_t>(0, std::min(count, static_cast<sf_count_t>(f.bytes->size()) - f.at));
        if (n > 0) std::memcpy(out, f.bytes->data() + f.at, static_cast<size_t>(n));
        f.at += n;
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return static_cast<MemoryFile*>(user)->at; }
};

// An open sound file, read from its path or from its bytes in memory.
struct OpenSound {
    MemoryFile memory{nullptr};
    SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
    SF_INFO info{};
    SNDFILE* file = nullptr;

    explicit OpenSound(const std::string& path) { file = sf_open(path.c_str(), SFM_READ, &info); }
    explicit OpenSound(const std::string* bytes) : memory{bytes} { file = sf_open_virtual(&io, SFM_READ, &info, &memory); }
    ~OpenSound() { Close(); }
    void Close() {
        if (file) sf_close(file);
        file = nullptr;
    }
    OpenSound(const OpenSound&) = delete;
    OpenSound& operator=(const OpenSound&) = delete;
};

// All of an open file's frames as 16-bit samples, float sources scaled to their peak.
bool ReadSamples(const OpenSound& s, std::vector<int16_t>& samples, std::string& error) {
    // Float files hold -1..1: without scaling they would read as silence.
    sf_command(s.file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    samples.assign(static_cast<size_t>(s.info.frames) * static_cast<size_t>(s.info.channels), 0);
    const sf_count_t got = sf_readf_short(s.file, samples.data(), s.info.frames);
    if (got <= 0) {
        error = std::string("the sound data can't be decoded (") + sf_strerror(s.file) + ")";
        samples.clear();
        return false;
    }
    samples.resize(static_cast<size_t>(got) * static_cast<size_t>(s.info.channels));
    return true;
}

// The Ogg page checksum (polynomial 0x04c11db7, most significant bit first).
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
        const uint32_t stored = uint32_t{bytes[at + 22]} | uint32_t{bytes[at + 23]} << 8 | uint32_t{bytes[at + 24]} << 16 |
                                uint32_t{bytes[at + 25]} << 24;
        if (crc != stored) return "damaged page";
        ended = (bytes[at + 5] & 0x04) != 0;
        at += length;
    }
    return ended ? "" : "cut off";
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

void AudioClip::Decode() const {
    std::string bytes;
    bytes.swap(encoded_);
    const OpenSound s(&bytes);
    std::string why;
    if (!s.file) why = sf_strerror(nullptr);
    else if (s.info.channels != channels || s.info.samplerate != sampleRate) why = "the stream differs from its header";
    else ReadSamples(s, samples_, why);
    if (!why.empty()) {
        Log::Error(source_ + ": can't decode the sound (" + why + ")");
        samples_.clear();
    }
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

std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error) {
    const OpenSound s(fullPath);
    if (!s.file) {
        error = std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    const SF_INFO& info = s.info;
    const int format = info.format & SF_FORMAT_TYPEMASK;
    if (format != SF_FORMAT_WAV && format != SF_FORMAT_WAVEX && format != SF_FORMAT_OGG) {
        error = "not a WAV or OGG file";
        return nullptr;
    }
    // An OGG file is checked page by page first: a damaged one can show any length.
    std::string oggBytes;
    if (format == SF_FORMAT_OGG) {
        std::string why;
        if (!ReadRegularFile(fullPath, kMaxBinaryFileBytes, oggBytes, why) || !(why = OggPageProblem(oggBytes)).empty()) {
            error = "not a sound file that can be read (" + why + ")";
            return nullptr;
        }
    }
    if (info.channels < 1 || info.channels > 2) {
        error = std::to_string(info.channels) + " channels; a clip has 1 or 2";
        return nullptr;
    }
    if (info.samplerate < 8000 || info.samplerate > 192000) {
        error = "sample rate " + std::to_string(info.samplerate) + " Hz is outside 8000..192000";
        return nullptr;
    }
    if (info.frames <= 0) {
        error = "holds no sound";
        return nullptr;
    }
    // Ten minutes is far beyond any effect; a larger count means a damaged header.
    if (info.frames > static_cast<sf_count_t>(info.samplerate) * 600) {
        error = "longer than ten minutes";
        return nullptr;
    }
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::filesystem::path(fullPath).stem().string();
    clip->channels = info.channels;
    clip->sampleRate = info.samplerate;
    clip->source_ = fullPath;
    if (format == SF_FORMAT_OGG) {
        // Compressed: decoded at first use, its sound kept as the file's bytes.
        clip->encodedFrames_ = info.frames;
        clip->length = static_cast<float>(info.frames) / static_cast<float>(clip->sampleRate);
        clip->encoded_ = std::move(oggBytes);
        return clip;
    }
    if (!ReadSamples(s, clip->samples_, error)) return nullptr;
    clip->length = static_cast<float>(clip->frames()) / static_cast<float>(clip->sampleRate);
    return clip;
}

std::unique_ptr<Asset> LoadAudioClipFile(const std::string& fullPath, std::string& error) {
    return DecodeAudioFile(fullPath, error);
}

}  // namespace engine
