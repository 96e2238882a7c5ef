#pragma once
// A sound: 16-bit PCM samples, interleaved by channel, kept in memory for the life of the
// asset database that loaded it. Its name (the file name without extension) is how the game
// asks for it. A clip read from a compressed file keeps the file's bytes and decodes them the
// first time its samples are read (by a sound device's backend; the null backend never does).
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

    // frames × channels, interleaved. Decodes a compressed file's bytes at the first call; a
    // stream that fails then is logged naming the file and reads as no sound.
    const std::vector<int16_t>& samples() const;
    int64_t frames() const;
    // Distinct for every clip made in this process; backends key their device copies by it.
    uint64_t serial() const { return serial_; }

    // A clip built in memory (tests, generated sounds). `samples` holds frames × channels.
    static std::unique_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> samples, int channels,
                                                  int sampleRate);

private:
    friend std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error);
    void Decode() const;

    uint64_t serial_;
    mutable std::vector<int16_t> samples_;
    mutable std::string encoded_;  // a compressed file's bytes until the first decode
    int64_t encodedFrames_ = 0;    // the frames its header counts
    std::string source_;           // the file, for a late decode failure
};

// Reads a WAV or OGG file: its header must describe a clip, and an OGG file's pages must all
// be whole with matching checksums up to the end of the stream (its sound decodes at first
// use). On failure returns null and sets `error` to what is wrong with it (the caller names
// the file).
std::unique_ptr<AudioClip> DecodeAudioFile(const std::string& fullPath, std::string& error);
// The asset database's loader for .wav and .ogg files.
std::unique_ptr<Asset> LoadAudioClipFile(const std::string& fullPath, std::string& error);

}  // namespace engine
