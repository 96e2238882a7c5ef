#include "engine/render/gl_program_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "engine/core/data_file.h"
#include "engine/core/log.h"

namespace engine {

namespace {

constexpr char kMagic[8] = {'C', 'B', 'G', 'L', 'P', 'R', 'G', '1'};
constexpr uint64_t kMaxBinary = 64ull << 20;  // far above any program of the game's
constexpr uint64_t kSeed = 14695981039346656037ull;

struct Header {
    char magic[8];
    uint32_t format;
    uint32_t reserved;
    uint64_t key;     // of the driver and the stages
    uint64_t check;   // the same with another seed: a file made for other stages never matches both
    uint64_t length;  // of the binary that follows
    uint64_t sum;     // of the binary
};
static_assert(sizeof(Header) == 48);

uint64_t Fnv1a(const void* data, size_t size, uint64_t h) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

std::string Text(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

}  // namespace

GlProgramCache::GlProgramCache(std::string dir) : dir_(std::move(dir)) {
    if (dir_.empty()) return;
    // Program binaries are core from OpenGL 4.1 and ES 3.0; a 3.3 context may still offer them.
    // WebGL never does: the browser keeps its own cache of compiled programs.
    const bool offered = !kGlIsWebGl && (GlIsDesktop() ? GlVersion() >= 41 || GlHasExtension("GL_ARB_get_program_binary")
                                                       : GlVersion() >= 30);
    GLint formats = 0;
    if (offered) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    // A driver without binary formats takes no binary: nothing to keep.
    if (formats <= 0) {
        dir_.clear();
        return;
    }
    driver_ = Text(GL_VENDOR) + '\n' + Text(GL_RENDERER) + '\n' + Text(GL_VERSION);
    std::error_code ec;
    if (std::filesystem::symlink_status(MarkPath(), ec).type() != std::filesystem::file_type::not_found && !ec) Discard();
}

std::string GlProgramCache::MarkPath() const { return (std::filesystem::path(dir_) / "in-use").string(); }

void GlProgramCache::Discard() {
    namespace fs = std::filesystem;
    Log::Warning("GL program cache: the last start stopped while the driver took programs from " + dir_ +
                 "; the cache is discarded and the programs are compiled afresh");
    // Only what the cache itself writes: its entries ("<key>.bin") and their temporary files
    // ("<key>.bin.tmp<pid>").
    auto ours = [](const std::string& name) {
        if (name.size() < 20 || name.compare(16, 4, ".bin") != 0) return false;
        for (size_t i = 0; i < 16; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
        return true;
    };
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ignored;
        if (ours(it->path().filename().string())) fs::remove(it->path(), ignored);
    }
    fs::remove(MarkPath(), ec);
    // A mark that won't go would discard the cache at every start: do without one instead.
    if (ec) dir_.clear();
}

GlProgramCache::~GlProgramCache() {
    if (!marked_) return;
    std::error_code ec;
    std::filesystem::remove(MarkPath(), ec);
}

void GlProgramCache::FramePresented() {
    if (!marked_) return;
    glFinish();
    std::error_code ec;
    std::filesystem::remove(MarkPath(), ec);
    marked_ = false;
}

uint64_t GlProgramCache::Key(const std::string& vertex, const std::string& fragment, uint64_t seed) const {
    uint64_t h = Fnv1a(driver_.data(), driver_.size(), seed);
    const uint64_t sizes[2] = {vertex.size(), fragment.size()};
    h = Fnv1a(sizes, sizeof sizes, h);
    h = Fnv1a(vertex.data(), vertex.size(), h);
    return Fnv1a(fragment.data(), fragment.size(), h);
}

std::string GlProgramCache::PathFor(const std::string& vertex, const std::string& fragment) const {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(Key(vertex, fragment, kSeed)));
    return (std::filesystem::path(dir_) / name).string();
}

GLuint GlProgramCache::Load(const std::string& vertex, const std::string& fragment) {
    if (!enabled()) return 0;
    // Read as the data files are (a regular file only, never waited on, bounded), so a
    // strange entry in the save directory is a miss, not a hang.
    std::string bytes, why;
    if (!ReadRegularFile(PathFor(vertex, fragment), sizeof(Header) + kMaxBinary, bytes, why) || bytes.size() < sizeof(Header))
        return 0;
    Header h{};
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.key != Key(vertex, fragment, kSeed) ||
        h.check != Key(vertex, fragment, ~kSeed) || h.length == 0 || h.length != bytes.size() - sizeof h)
        return 0;
    const char* binary = bytes.data() + sizeof h;
    if (Fnv1a(binary, static_cast<size_t>(h.length), kSeed) != h.sum) return 0;
    if (!marked_) {
        // Made new, never opened if something is there; a cache that can't be marked is not
        // handed to the driver.
        const int fd = ::open(MarkPath().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) return 0;
        ::close(fd);
        marked_ = true;
    }
    const GLuint id = glCreateProgram();
    glProgramBinary(id, h.format, binary, static_cast<GLsizei>(h.length));
    GLint ok = GL_FALSE;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // A binary the driver refuses (another build of it, say) may also raise an error.
        while (glGetError() != GL_NO_ERROR) {
        }
        glDeleteProgram(id);
        return 0;
    }
    ++loaded_;
    return id;
}

void GlProgramCache::Store(GLuint program, const std::string& vertex, const std::string& fragment) {
    if (!enabled() || !program) return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<uint64_t>(length) > kMaxBinary) return;
    std::vector<char> binary(static_cast<size_t>(length));
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, binary.data());
    if (written <= 0) return;
    binary.resize(static_cast<size_t>(written));
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = format;
    h.key = Key(vertex, fragment, kSeed);
    h.check = Key(vertex, fragment, ~kSeed);
    h.length = binary.size();
    h.sum = Fnv1a(binary.data(), binary.size(), kSeed);

    std::error_code ec;
    std::filesystem::create_directories(dir_, ec);
    const std::string path = PathFor(vertex, fragment);
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&h), sizeof h);
        out.write(binary.data(), static_cast<std::streamsize>(binary.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(temporary, ec);
            return;
        }
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return;
    }
    ++stored_;
}

}  // namespace engine
