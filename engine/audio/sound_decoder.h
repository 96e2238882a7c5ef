#pragma once
// Reads sound files from their bytes in memory: WAV and Ogg Vorbis. The desktop decodes
// with libsndfile; the browser build with libvorbisfile and a WAV reader of its own.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct SoundFileInfo {
    enum class Format { Wav, Ogg, Other };
    Format format = Format::Other;
    int channels = 0;
    int sampleRate = 0;
    int64_t frames = 0;
};

// The format and shape of a sound file; false with `why` when no decoder can open it.
bool ProbeSoundFile(const std::string& bytes, SoundFileInfo& info, std::string& why);

// All of a file's frames as interleaved 16-bit samples (float sources scaled to their peak);
// false with `why` when the stream can't be decoded. `info` is what ProbeSoundFile gave.
bool DecodeSoundFile(const std::string& bytes, const SoundFileInfo& info, std::vector<int16_t>& samples,
                     std::string& why);

}  // namespace engine
