#pragma once
// How many triangles the frame hands the driver before it makes the driver start on them.
//
// A software rasterizer (Mesa's llvmpipe and softpipe) bins every triangle of a frame by
// screen tile and keeps the lot, with each triangle's interpolation data, in system memory
// until the frame is flushed: a busy level's frame holds about 10 MB that way. The budget
// bounds it. After each chunk of `trianglesPerChunk` triangles it sets a fence and flushes,
// so that the driver rasterizes that chunk while the next one is binned; closing the next
// chunk first waits for the fence before. No more than two chunks are held at once, and as
// rasterizing one overlaps binning the next, the frame takes about as long. What is drawn
// does not change, only when the driver works on it.
//
// A hardware driver bins or streams on the GPU and a flush in the middle of a frame only
// costs it, so there the budget is off (0).
#include <cstddef>

#include "engine/render/gl_api.h"

namespace engine {

// Whether a GL_RENDERER string names one of the software rasterizers the budget is for.
bool IsSoftwareRasterizer(const char* renderer);

class GlFlushBudget {
public:
    // A chunk on a software rasterizer: a tenth to a fifth of a busy level's frame. Smaller
    // chunks keep less binned but begin to cost frame time (each chunk loads and stores the
    // tiles it touches once more).
    static constexpr size_t kSoftwareTriangles = 12000;

    GlFlushBudget() = default;
    ~GlFlushBudget();
    GlFlushBudget(const GlFlushBudget&) = delete;
    GlFlushBudget& operator=(const GlFlushBudget&) = delete;

    // 0: no early flushes.
    void SetTrianglesPerChunk(size_t triangles);
    size_t trianglesPerChunk() const { return perChunk_; }

    // After a draw call of `triangles` triangles.
    void Submitted(size_t triangles);
    // At the end of a frame, whose swap flushes what is left: the chunk in flight is
    // forgotten and the count of early flushes starts again.
    void EndFrame();
    // The early flushes of the last frame that ended.
    int flushes() const { return lastFrameFlushes_; }

private:
    void Forget();

    size_t perChunk_ = 0;
    size_t pending_ = 0;          // triangles since the last flush
    GLsync inFlight_ = nullptr;  // the fence after the chunk before the open one
    int flushes_ = 0, lastFrameFlushes_ = 0;
};

}  // namespace engine
