#include "engine/audio/sound_decoder.h"

#include <algorithm>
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
    // Float files hold -1..1: without scaling they would read as silence. (Finding the peak
    // reads the whole file; integer samples read the same either way.)
    const int encoding = s.info.format & SF_FORMAT_SUBMASK;
    const bool integer = encoding == SF_FORMAT_PCM_S8 || encoding == SF_FORMAT_PCM_U8 || encoding == SF_FORMAT_PCM_16 ||
                         encoding == SF_FORMAT_PCM_24 || encoding == SF_FORMAT_PCM_32;
    if (!integer) sf_command(s.file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    samples.assign(static_cast<size_t>(s.info.frames) * static_cast<size_t>(s.info.channels), 0);
    const sf_count_t got = sf_readf_short(s.file, samples.data(), s.info.frames);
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
