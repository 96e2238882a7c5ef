#pragma once
// Linked programs kept on disk between runs. A later start hands the driver the binary it
// gave for the same stages instead of compiling their GLSL again: quicker, and lighter, since
// a process that compiles no GLSL never builds the compiler's own data (on Mesa's software
// renderer about 7 MB, most of it the built-in function library).
//
// One file per program, named by a hash of the driver (vendor, renderer and version) and the
// stages' sources, so that a new driver or a changed shader simply misses. A file is written
// whole under a temporary name and renamed; on load its header, length and checksum must
// match and the driver must accept the binary, or the program is compiled as if there were no
// file and the file is written again. Nothing here stops the game: a cache that can't be read
// or written only means compiling.
//
// A binary that passes every check may still crash or hang the driver (it was changed with
// its checksums made to fit, or the driver is broken), and it would do so at every start. So
// before the first binary goes to the driver the cache is marked in use (a file "in-use" in
// its folder), and the mark is cleared once a frame has been shown. A start that finds the
// mark knows the last one died in between: it discards the whole cache, compiles afresh and
// says so with one warning.
#include <cstdint>
#include <string>

#include "engine/render/gl_api.h"

namespace engine {

class GlProgramCache {
public:
    // `dir`: where the files go (made on the first store); empty, or a driver that offers no
    // binary format: no cache. Needs a current context, whose driver it names.
    explicit GlProgramCache(std::string dir);
    // A run that ends by itself did not die in the driver, even before its first frame was
    // shown: the mark goes with it.
    ~GlProgramCache();
    GlProgramCache(const GlProgramCache&) = delete;
    GlProgramCache& operator=(const GlProgramCache&) = delete;

    bool enabled() const { return !dir_.empty(); }
    // A program made from the binary stored for these two stages (each as compiled, version
    // line included), or 0 when there is none the driver takes.
    GLuint Load(const std::string& vertex, const std::string& fragment);
    // Stores a linked program's binary for these stages; it must have been linked with
    // GL_PROGRAM_BINARY_RETRIEVABLE_HINT set.
    void Store(GLuint program, const std::string& vertex, const std::string& fragment);

    // After a frame drawn with the programs was shown: the binaries the driver took did no
    // harm, so the in-use mark goes. The driver may queue its work past the draw calls and even
    // past the swap, so the mark goes only once glFinish has returned.
    void FramePresented();

    int loaded() const { return loaded_; }
    int stored() const { return stored_; }
    // The file that holds the program for these stages.
    std::string PathFor(const std::string& vertex, const std::string& fragment) const;

private:
    uint64_t Key(const std::string& vertex, const std::string& fragment, uint64_t seed) const;
    std::string MarkPath() const;
    // Removes every entry and the mark after a start that died with binaries in the driver.
    void Discard();


    std::string dir_;
    std::string driver_;
    int loaded_ = 0, stored_ = 0;
    bool marked_ = false;  // the in-use mark is on disk
};

}  // namespace engine
