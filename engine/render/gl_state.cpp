/*
 * Remembers the last value set for each piece of GL state and calls GL only when a new one
 * differs. Each setter compares, stores, counts the change and then makes the call, so the cache
 * holds true only while nobody changes the same state directly.
 */
#include "engine/render/gl_state.h"

namespace engine {

// The ids are held in 64 bits, so -1 equals no GL id, not even 0, and the next bind of 0 reaches
// GL too.
void GlState::Invalidate() {
    program_ = vao_ = texture_ = -1;
    blend_ = depthTest_ = depthMask_ = polygonOffset_ = cull_ = -1;
    changes_ = 0;
    glActiveTexture(GL_TEXTURE0);
}

void GlState::UseProgram(GLuint program) {
    if (program_ == program) return;
    program_ = program;
    ++changes_;
    glUseProgram(program);
}

void GlState::SetBlend(Blend blend) {
    if (blend_ == static_cast<int>(blend)) return;
    blend_ = static_cast<int>(blend);
    ++changes_;
    switch (blend) {
        case Blend::Off:
            glDisable(GL_BLEND);
            break;
        case Blend::Alpha:
            glEnable(GL_BLEND);
            // Alpha has its own factors so that coverage adds up: 0.5 drawn over an opaque 1 stays
            // 1, where the colour factors would give 0.75.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case Blend::Premultiplied:
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            break;
    }
}

void GlState::SetDepthTest(bool on) {
    if (depthTest_ == static_cast<int>(on)) return;
    depthTest_ = on;
    ++changes_;
    if (on) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
}

void GlState::SetDepthMask(bool on) {
    if (depthMask_ == static_cast<int>(on)) return;
    depthMask_ = on;
    ++changes_;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

void GlState::SetPolygonOffset(bool on) {
    if (polygonOffset_ == static_cast<int>(on)) return;
    polygonOffset_ = on;
    ++changes_;
    if (on) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Negative values pull surfaces nearer, so decals win the depth test against the surface
        // they lie on.
        glPolygonOffset(-1.0f, -4.0f);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

void GlState::SetCull(Cull cull) {
    if (cull_ == static_cast<int>(cull)) return;
    cull_ = static_cast<int>(cull);
    ++changes_;
    if (cull == Cull::Off) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Back faces are culled in both modes; a mirrored model only swaps which winding counts as
    // front.
    glFrontFace(cull == Cull::Back ? GL_CCW : GL_CW);
}

void GlState::BindVertexArray(GLuint vao) {
    if (vao_ == vao) return;
    vao_ = vao;
    ++changes_;
    glBindVertexArray(vao);
}

void GlState::BindTexture(GLuint texture) {
    if (texture_ == texture) return;
    texture_ = texture;
    ++changes_;
    glBindTexture(GL_TEXTURE_2D, texture);
}

}  // namespace engine
