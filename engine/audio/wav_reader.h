#pragma once
// A reader of WAV files of integer PCM (8, 16, 24, 32 bits) and IEEE float (32, 64 bits),
// plain or WAVE_FORMAT_EXTENSIBLE, from their bytes in memory: what the browser build decodes
// WAV clips with (the desktop uses libsndfile, and the tests hold the two to the same samples).
#include <cstddef>
#include <string>
#include <vector>

#include "engine/audio/sound_decoder.h"

namespace engine {

// The shape of a WAV file; false with `why` when it is not one that can be read.
bool ProbeWav(const std::string& bytes, SoundFileInfo& info, std::string& why);
// Its frames as interleaved 16-bit samples, float sources scaled to their peak.
bool DecodeWav(const std::string& bytes, std::vector<int16_t>& samples, std::string& why);

}  // namespace engine
