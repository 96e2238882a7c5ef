#include "engine/audio/audio_clip.h"

#include <atomic>
#include <filesystem>

#include <sndfile.h>

namespace engine {

namespace {
std::atomic<uint64_t> g_nextSerial{1};
}

AudioClip::AudioClip() : serial_(g_nextSerial.fetch_add(1)) {}

std::unique_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int sampleRate) {
    auto clip = std::make_unique<AudioClip>();
    clip->name = std::move(name);
    clip->channels = channels;
    clip->sampleRate = sampleRate;
    clip->samples = std::move(samples);
    clip->length = channels > 0 && sampleRate > 0 ? static_cast<float>(clip->frames()) / sampleRate : 0.0f;
    return clip;
}

std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(fullPath.c_str(), SFM_READ, &info);
    if (!file) {
        error = std::string("not a sound file that can be read (") + sf_strerror(nullptr) + ")";
        return nullptr;
    }
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    const int format = info.format & SF_FORMAT_TYPEMASK;
    if (format != SF_FORMAT_WAV && format != SF_FORMAT_WAVEX && format != SF_FORMAT_OGG) {
        error = "not a WAV or OGG file";
        return nullptr;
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
    // Float files hold -1..1: without scaling they would read as silence.
    sf_command(file, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);
    std::vector<int16_t> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t got = sf_readf_short(file, samples.data(), info.frames);
    if (got <= 0) {
        error = std::string("the sound data can't be decoded (") + sf_strerror(file) + ")";
        return nullptr;
    }
    samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
    std::string name = std::filesystem::path(fullPath).stem().string();
    return AudioClip::FromSamples(std::move(name), std::move(samples), info.channels, info.samplerate);
}

std::unique_ptr<Asset> LoadAudioClipFile(const std::string& fullPath, std::string& error) {
    return DecodeAudioFile(fullPath, error);
}

}  // namespace engine
