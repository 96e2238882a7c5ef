#include "engine/audio/sound_decoder.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <vorbis/vorbisfile.h>

#include "engine/audio/wav_reader.h"

namespace engine {

namespace {

// ---------------------------------------------------------------- Ogg Vorbis

struct MemoryStream {
    const std::string* bytes;
    size_t at = 0;
    static size_t Read(void* out, size_t size, size_t count, void* user) {
        auto& m = *static_cast<MemoryStream*>(user);
        const size_t want = size * count, left = m.bytes->size() - m.at, n = std::min(want, left);
        std::memcpy(out, m.bytes->data() + m.at, n);
        m.at += n;
        return size ? n / size : 0;
    }
    static int Seek(void* user, ogg_int64_t offset, int whence) {
        auto& m = *static_cast<MemoryStream*>(user);
        const auto size = static_cast<ogg_int64_t>(m.bytes->size());
        const ogg_int64_t base = whence == SEEK_CUR ? static_cast<ogg_int64_t>(m.at) : whence == SEEK_END ? size : 0;
        if (offset < -base || offset > size - base) return -1;
        m.at = static_cast<size_t>(base + offset);
        return 0;
    }
    static long Tell(void* user) { return static_cast<long>(static_cast<MemoryStream*>(user)->at); }
};

struct OpenVorbis {
    MemoryStream stream;
    OggVorbis_File file{};
    bool open = false;
    int error = 0;
    explicit OpenVorbis(const std::string* bytes) : stream{bytes} {
        const ov_callbacks callbacks{MemoryStream::Read, MemoryStream::Seek, nullptr, MemoryStream::Tell};
        error = ov_open_callbacks(&stream, &file, nullptr, 0, callbacks);
        open = error == 0;
    }
    ~OpenVorbis() {
        if (open) ov_clear(&file);
    }
    OpenVorbis(const OpenVorbis&) = delete;
    OpenVorbis& operator=(const OpenVorbis&) = delete;
};

}  // namespace

bool ProbeSoundFile(const std::string& bytes, SoundFileInfo& info, std::string& why) {
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        OpenVorbis v(&bytes);
        if (!v.open) {
            why = "the Ogg stream holds no Vorbis sound (error " + std::to_string(v.error) + ")";
            return false;
        }
        const vorbis_info* vi = ov_info(&v.file, -1);
        info.format = SoundFileInfo::Format::Ogg;
        info.channels = vi ? vi->channels : 0;
        info.sampleRate = vi ? static_cast<int>(vi->rate) : 0;
        info.frames = ov_pcm_total(&v.file, -1);
        return true;
    }
    return ProbeWav(bytes, info, why);
}

bool DecodeSoundFile(const std::string& bytes, const SoundFileInfo& info, std::vector<int16_t>& samples,
                     std::string& why) {
    if (info.format == SoundFileInfo::Format::Wav) return DecodeWav(bytes, samples, why);
    OpenVorbis v(&bytes);
    if (!v.open) {
        why = "the decoder can't open the stream (error " + std::to_string(v.error) + ")";
        return false;
    }
    const vorbis_info* vi = ov_info(&v.file, -1);
    if (!vi || vi->channels != info.channels || vi->rate != info.sampleRate) {
        why = "the stream differs from its header";
        return false;
    }
    samples.clear();
    samples.reserve(static_cast<size_t>(std::max<int64_t>(0, info.frames)) * static_cast<size_t>(info.channels));
    char buffer[8192];
    for (;;) {
        int section = 0;
        const long got = ov_read(&v.file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) {
            if (got == OV_HOLE) continue;  // a gap in the stream: the rest still plays
            why = "the sound data can't be decoded";
            samples.clear();
            return false;
        }
        const size_t n = static_cast<size_t>(got) / 2;
        const size_t at = samples.size();
        samples.resize(at + n);
        std::memcpy(samples.data() + at, buffer, n * 2);
    }
    if (samples.empty()) {
        why = "the sound data can't be decoded";
        return false;
    }
    return true;
}

}  // namespace engine
