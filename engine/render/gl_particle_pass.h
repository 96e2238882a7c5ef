#pragma once
// Particles: every live particle of the particle systems a camera sees, drawn as quads
// facing the camera, blended over the scene without writing depth. Systems are drawn back to
// front by their distance from the camera, and each system's particles back to front, so
// overlapping transparent particles blend in the right order. A particle's colour is its start
// colour times the material's colour, times the material's "_BaseMap" when it has one (else a
// soft round dot).
#include <vector>

#include "engine/render/gl_api.h"

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/render/gl_resources.h"
#include "engine/render/gl_state.h"

namespace engine {

class Camera;
class ParticleSystem;

class GlParticlePass {
public:
    GlParticlePass(GlState& state, GlResources& resources);
    ~GlParticlePass();
    GlParticlePass(const GlParticlePass&) = delete;
    GlParticlePass& operator=(const GlParticlePass&) = delete;

    // Into the bound framebuffer, over what the camera's scene pass left there.
    void Draw(Engine& engine, const Camera& camera, const Mat4& viewProjection);

    // Particles drawn by the last call (for tests and the benchmark).
    size_t drawnParticles() const { return drawn_; }

private:
    struct Batch {
        const ParticleSystem* system;
        float distance;
    };

    GlState& state_;
    GlResources& resources_;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0;
    GLint viewProjection_ = -1, color_ = -1, baseMap_ = -1, hasBaseMap_ = -1;
    size_t bufferFloats_ = 0;
    size_t drawn_ = 0;
    // Reused from frame to frame.
    std::vector<const ParticleSystem*> systems_;  // this camera's, reused from frame to frame
    std::vector<Batch> batches_;
    std::vector<float> vertices_;
    std::vector<std::pair<float, uint32_t>> order_;
};

}  // namespace engine
