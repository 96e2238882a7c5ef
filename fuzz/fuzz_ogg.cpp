// Fuzz target: the sound reader on an Ogg or WAV file, and the decode that playing does later.
#include "engine/audio/audio_clip.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string link = fuzz_support::WriteInput("sound.ogg", data, size);
    std::string error;
    auto clip = engine::DecodeAudioFile(fuzz_support::DataDir() + "/" + link, error);
    if (clip && clip->samples().size() % static_cast<size_t>(clip->channels) != 0) __builtin_trap();
    return 0;
}
