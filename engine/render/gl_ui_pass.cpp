/*
 * Draws the interface as textured quads from one vertex buffer and one index buffer. Create must
 * have succeeded and a source must be set before Draw does anything. Draw asks the source for the
 * frame's quads, uploads them, and issues one indexed call for each usable batch in the order
 * given, so later batches cover earlier ones. Program, blending, vertex array and texture all go
 * through the shared state cache.
 */
#include "engine/render/gl_ui_pass.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/core/log.h"

namespace engine {

static_assert(sizeof(UiVertex) == 8 * sizeof(float), "UI vertices are sent to GL as eight floats");

// Maps 0..uScreen to clip space without flipping y, so (0, 0) is the bottom left corner: on an 800
// × 600 screen (400, 150) becomes (0, -0.5).
const char* GlUiPass::VertexStage() {
    return R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";
}

// Textures hold straight alpha (as image files do); the vertex colour is premultiplied.
const char* GlUiPass::FragmentStage() {
    // The texel is premultiplied first, so its product with the vertex colour is premultiplied as
    // well: white at alpha 0.5 times (0.5, 0, 0, 0.5) gives (0.25, 0, 0, 0.25).
    return R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    t.rgb *= t.a;
    fragColor = t * vColor;
}
)";
}

GlUiPass::~GlUiPass() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // GL ignores zero names here, so this holds even if Create never got as far as the buffers.
    GLuint buffers[] = {vertexBuffer_, indexBuffer_};
    glDeleteBuffers(2, buffers);
}

bool GlUiPass::Create() {
    std::string log;
    program_ = resources_.CompileProgram(VertexStage(), FragmentStage(), log);
    if (!program_) {
        Log::Error("GL backend: the interface's shader can't be built; the interface is not drawn: " + log);
        return false;
    }
    screen_ = glGetUniformLocation(program_, "uScreen");
    texture_ = glGetUniformLocation(program_, "uTexture");
    // glUniform1i writes to the program in use, so it has to be bound first; the sampler then
    // keeps reading unit 0.
    state_.UseProgram(program_);
    glUniform1i(texture_, 0);
    state_.UseProgram(0);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    state_.BindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(UiVertex, color)));
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // The vertex array records this binding, so it must be bound now and unbound before the index
    // buffer could be.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    state_.BindVertexArray(0);
    return true;
}

void GlUiPass::Draw(Engine& engine, int width, int height) {
    drawCalls_ = 0;
    quads_ = 0;
    // Both counters are already zero here, so a frame that draws nothing reports nothing.
    if (!source_ || !program_) return;
    const UiDrawData& data = source_->BuildUi(engine, Vec2(static_cast<float>(width), static_cast<float>(height)));
    const size_t quads = data.quadCount();
    if (quads == 0 || data.batches.empty()) return;

    glViewport(0, 0, width, height);
    state_.SetDepthTest(false);
    state_.SetDepthMask(false);
    state_.SetPolygonOffset(false);
    state_.SetBlend(GlState::Blend::Premultiplied);
    state_.UseProgram(program_);
    // Kept at 1 or more because the vertex stage divides by it.
    glUniform2f(screen_, std::max(1.0f, data.screenSize.x), std::max(1.0f, data.screenSize.y));
    // Must come before the index upload below, which goes to the index buffer of the bound vertex
    // array.
    state_.BindVertexArray(vao_);

    // The buffers only grow; a frame with as many quads or fewer sends its vertices into
    // the storage already there.
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const auto vertexBytes = static_cast<GLsizeiptr>(quads * 4 * sizeof(UiVertex));
    if (quads > vertexCapacity_) {
        // At least doubling keeps reallocations rare: from 100 quads, a need for 130 gives 200 and
        // a need for 250 gives 250.
        vertexCapacity_ = std::max(quads, vertexCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexCapacity_ * 4 * sizeof(UiVertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, vertexBytes, data.vertices.data());
    // The indices follow the same pattern whatever the quads hold, so they are rebuilt only on
    // growth. Quad 2 starts at vertex 8 and gets 8, 9, 10 and 10, 11, 8.
    if (quads > indexCapacity_) {
        indexCapacity_ = std::max(quads, indexCapacity_ * 2);
        indices_.resize(indexCapacity_ * 6);
        for (size_t q = 0; q < indexCapacity_; ++q) {
            const auto v = static_cast<uint32_t>(q * 4);
            uint32_t* i = &indices_[q * 6];
            i[0] = v; i[1] = v + 1; i[2] = v + 2;
            i[3] = v + 2; i[4] = v + 3; i[5] = v;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(uint32_t)), indices_.data(),
                     GL_STATIC_DRAW);
    }

    for (const UiBatch& batch : data.batches) {
        // A batch reaching past the uploaded quads is skipped whole, not cut short.
        if (batch.quadCount == 0 || batch.firstQuad + batch.quadCount > quads) continue;
        // Batches without a texture sample a white pixel, which leaves the vertex colour as it is;
        // the same pixel stands in for a texture that doesn't resolve.
        GLuint texture = resources_.ResolveTexture(batch.texture ? batch.texture : &white_, true);
        if (!texture) texture = resources_.ResolveTexture(&white_, true);
        state_.BindTexture(texture);
        // Six indices of four bytes per quad: a batch starting at quad 10 begins at byte 240.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(batch.firstQuad) * 6 * sizeof(uint32_t)));
        ++drawCalls_;
        quads_ += batch.quadCount;
    }
    // Depth writes are turned back on because a later depth clear would otherwise do nothing.
    // Depth testing stays off.
    state_.BindVertexArray(0);
    state_.SetBlend(GlState::Blend::Off);
    state_.SetDepthMask(true);
}

}  // namespace engine
