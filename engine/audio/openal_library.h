#pragma once
// OpenAL, loaded at run time when a sound device is first opened: runs without sound never map
// it. The OpenAL headers still give the types and constants; the functions are called through
// the table, e.g. `al->alSourcePlay(source)`.
#include <AL/al.h>
#include <AL/alc.h>

#include <string>

namespace engine {

// Every OpenAL function the OpenAL backend calls.
#define CUTBOARD_OPENAL_FUNCTIONS(X)                                                               \
    X(alcOpenDevice) X(alcCloseDevice) X(alcCreateContext) X(alcDestroyContext)                    \
    X(alcMakeContextCurrent)                                                                       \
    X(alGetError) X(alListener3f) X(alListenerf)                                                   \
    X(alGenSources) X(alDeleteSources) X(alSourcei) X(alSourcef) X(alSource3f) X(alGetSourcei)     \
    X(alSourcePlay) X(alSourceStop) X(alSourcePause)                                               \
    X(alGenBuffers) X(alDeleteBuffers) X(alBufferData)

struct OpenAlLibrary {
#define CUTBOARD_OPENAL_POINTER(name) decltype(&::name) name = nullptr;
    CUTBOARD_OPENAL_FUNCTIONS(CUTBOARD_OPENAL_POINTER)
#undef CUTBOARD_OPENAL_POINTER
};

// The loaded library, the same table for the whole run; nullptr when the library or one of
// its functions is missing, with `error` saying which.
const OpenAlLibrary* LoadOpenAl(std::string& error);

}  // namespace engine
