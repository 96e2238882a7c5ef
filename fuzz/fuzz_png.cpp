// Fuzz target: the PNG reader, as a texture link of the data reads it, and the decode that
// drawing does later (a texture the reader accepts must decode to its header's size).
#include "engine/render/texture.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string link = fuzz_support::WriteInput("image.png", data, size);
    std::string error;
    auto texture = engine::Texture::LoadPng(fuzz_support::DataDir() + "/" + link, error);
    if (texture && texture->pixels().size() != static_cast<size_t>(texture->width()) * texture->height() * 4)
        __builtin_trap();
    return 0;
}
