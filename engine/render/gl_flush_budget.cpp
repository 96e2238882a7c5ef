#include "engine/render/gl_flush_budget.h"

#include <cctype>
#include <cstdint>
#include <string>

namespace engine {

bool IsSoftwareRasterizer(const char* renderer) {
    if (!renderer) return false;
    std::string name(renderer);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* software : {"llvmpipe", "softpipe", "software rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

GlFlushBudget::~GlFlushBudget() { Forget(); }

void GlFlushBudget::SetTrianglesPerChunk(size_t triangles) {
    perChunk_ = triangles;
    pending_ = 0;
}

void GlFlushBudget::Submitted(size_t triangles) {
    if (perChunk_ == 0) return;
    pending_ += triangles;
    if (pending_ < perChunk_) return;
    pending_ = 0;
    if (inFlight_) {
        // Long past on any sane frame; if it isn't, drawing goes on rather than stalls. WebGL
        // allows no waiting at all: there it only asks.
        constexpr GLuint64 kWaitNs = kGlIsWebGl ? 0 : 1000ull * 1000ull * 1000ull;
        glClientWaitSync(inFlight_, GL_SYNC_FLUSH_COMMANDS_BIT, kWaitNs);
        glDeleteSync(inFlight_);
    }
    inFlight_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    ++flushes_;
}

void GlFlushBudget::EndFrame() {
    Forget();
    pending_ = 0;
    lastFrameFlushes_ = flushes_;
    flushes_ = 0;
}

void GlFlushBudget::Forget() {
    if (inFlight_) glDeleteSync(inFlight_);
    inFlight_ = nullptr;
}

}  // namespace engine
