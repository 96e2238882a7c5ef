#include "engine/audio/sound_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <sndfile.h>

namespace engine {

namespace {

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

// An open sound file, read from its bytes in memory.
struct OpenSound {
    MemoryFile memory{nullptr};
    SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write, MemoryFile::Tell};
    SF_INFO info{};
    SNDFILE* file = nullptr;

    explicit OpenSound(const std::string* bytes) : memory{bytes} { file = sf_open_virtual(&io, SFM_READ, &info, &memory); }
    ~OpenSound() {
        if (file) sf_close(file);
    }
    OpenSound(const OpenSound&) = delete;
    OpenSound& operator=(const OpenSound&) = delete;
};

}  // namespace

bool ProbeSoundFile(const std::string& bytes, SoundFileInfo& info, std::string& why) {
    const OpenSound s(&bytes);
    if (!s.file) {
        why = sf_strerror(nullptr);
        return false;
    }
    const int format = s.info.format & SF_FORMAT_TYPEMASK;
    info.format = format == SF_FORMAT_WAV || format == SF_FORMAT_WAVEX ? SoundFileInfo::Format::Wav
                  : format == SF_FORMAT_OGG                            ? SoundFileInfo::Format::Ogg
                                                                       : SoundFileInfo::Format::Other;
    info.channels = s.info.channels;
    info.sampleRate = s.info.samplerate;
    info.frames = s.info.frames;
    return true;
}

bool DecodeSoundFile(const std::string& bytes, const SoundFileInfo& info, std::vector<int16_t>& samples,
                     std::string& why) {
    const OpenSound s(&bytes);
    if (!s.file) {
        why = std::string("the decoder can't open the stream (") + sf_strerror(nullptr) + ")";
        return false;
    }
    if (s.info.channels != info.channels || s.info.samplerate != info.sampleRate) {
        why = "the stream differs from its header";
        return false;
    }
    // Float sources (Vorbis, float WAV) hold -1..1 and are converted here at that scale. The
    // library's own float-to-integer scaling goes by the file's peak, which would raise every
    // quiet clip to full scale and undo the mix the clips were made at.
    const int encoding = s.info.format & SF_FORMAT_SUBMASK;
    const bool integer = encoding == SF_FORMAT_PCM_S8 || encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_PCM_16 ||
                         encoding == SF_FORMAT_PCM_24 || encoding == SF_FORMAT_PCM_32;
    const size_t count = static_cast<size_t>(s.info.frames) * static_cast<size_t>(s.info.channels);
    samples.assign(count, 0);
    sf_count_t got = 0;
    if (integer) {
        got = sf_readf_short(s.file, samples.data(), s.info.frames);
    } else {
        std::vector<float> floats(count);
        got = sf_readf_float(s.file, floats.data(), s.info.frames);
        for (size_t i = 0; i < count; ++i) {
            const float f = std::isfinite(floats[i]) ? std::clamp(floats[i], -1.0f, 1.0f) : 0.0f;
            samples[i] = static_cast<int16_t>(std::lround(f * 32767.0f));
        }
    }
    if (got <= 0) {
        why = "the sound data can't be decoded";
        if (sf_error(s.file) != SF_ERR_NO_ERROR) why += std::string(" (") + sf_strerror(s.file) + ")";
        samples.clear();
        return false;
    }
    samples.resize(static_cast<size_t>(got) * static_cast<size_t>(s.info.channels));
    return true;
}

}  // namespace engine
