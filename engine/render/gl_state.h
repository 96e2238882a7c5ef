#pragma once
// The GL state the backend's passes set, cached so that a call which would not change it is
// skipped: the program, blending, depth writes and testing, polygon offset, the vertex array
// and the texture on unit 0. Everything that changes this state goes through here; anything
// else that touches GL (a context shared with other code) calls Invalidate afterwards.
#include <cstdint>

#include "engine/render/gl_api.h"

namespace engine {

class GlState {
public:
    enum class Blend : uint8_t {
        Off,
        Alpha,          // straight alpha: colour × alpha over what is there
        Premultiplied,  // colours already multiplied by their alpha
    };

    // Forgets what is known, so the next call of each kind reaches GL.
    void Invalidate();

    void UseProgram(GLuint program);
    void SetBlend(Blend blend);
    void SetDepthTest(bool on);
    void SetDepthMask(bool on);
    void SetPolygonOffset(bool on);  // the decals' offset towards the viewer
    // Faces turned away are skipped (a material that is not double-sided); BackMirrored is for
    // a model matrix that turns the winding over, whose front faces wind clockwise.
    enum class Cull : uint8_t { Off, Back, BackMirrored };
    void SetCull(Cull cull);
    void BindVertexArray(GLuint vao);
    void BindTexture(GLuint texture);  // on unit 0, which stays the active unit

    // GL calls made for this state since the last Invalidate; skipped ones don't count.
    int64_t changes() const { return changes_; }

private:
    // -1: unknown, so the next call goes through whatever it asks for.
    int64_t program_ = -1;
    int blend_ = -1;
    int depthTest_ = -1;
    int depthMask_ = -1;
    int polygonOffset_ = -1;
    int cull_ = -1;
    int64_t vao_ = -1;
    int64_t texture_ = -1;
    int64_t changes_ = 0;
};

}  // namespace engine
