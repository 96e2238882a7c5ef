#pragma once
// A decoded sound: 16-bit PCM samples, interleaved by channel, kept in memory for the life of
// the asset database that loaded it. Its name (the file name without extension) is how the
// game asks for it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    AudioClip();

    float length = 0;  // seconds
    int channels = 0;  // 1 or 2
    int sampleRate = 0;
    std::vector<int16_t> samples;  // frames × channels, interleaved

    int64_t frames() const { return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0; }
    // Distinct for every clip made in this process; backends key their device copies by it.
    uint64_t serial() const { return serial_; }

    // A clip built in memory (tests, generated sounds). `samples` holds frames × channels.
    static std::unique_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int sampleRate);

private:
    uint64_t serial_;
};

// Reads a WAV or OGG file. On failure returns null and sets `error` to what is wrong with it
// (the caller names the file).
std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error);
// The asset database's loader for .wav and .ogg files.
std::unique_ptr<Asset> LoadAudioClipFile(const std::string& fullPath, std::string& error);

}  // namespace engine
