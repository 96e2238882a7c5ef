#include "engine/render/gl_particle_pass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"

namespace engine {

namespace {

constexpr const char* kVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv.xy;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

constexpr const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform sampler2D uBaseMap;
uniform float uHasBaseMap;
out vec4 fragColor;
void main() {
    vec4 c = vColor * uColor;
    if (uHasBaseMap > 0.5) {
        c *= texture(uBaseMap, vUv);
    } else {
        // A soft round drop with a light spot towards the top left.
        vec2 d = vUv * 2.0 - 1.0;
        float r = length(d);
        c.a *= clamp((1.0 - r) / 0.3, 0.0, 1.0);
        c.rgb *= 0.85 + 0.3 * clamp(1.0 - length(d - vec2(-0.35, 0.35)) * 1.4, 0.0, 1.0);
    }
    if (c.a <= 0.003) discard;
    fragColor = c;
}
)";

constexpr size_t kFloatsPerVertex = 9;  // position 3, uv 2, colour 4
constexpr size_t kVerticesPerParticle = 6;

bool InMask(const Camera& camera, int layer) {
    if (layer < 0 || layer > 31) return true;
    return (static_cast<uint32_t>(camera.cullingMask) >> layer) & 1u;
}

void Gather(const Object& o, const Camera& camera, std::vector<const ParticleSystem*>& out) {
    if (!o.activeSelf()) return;
    if (InMask(camera, o.layer))
        for (const auto& c : o.components())
            if (const auto* ps = dynamic_cast<const ParticleSystem*>(c.get()); ps && ps->enabled() && !ps->particles().empty())
                out.push_back(ps);
    for (const auto& child : o.children()) Gather(*child, camera, out);
}

}  // namespace

GlParticlePass::GlParticlePass(GlState& state, GlResources& resources) : state_(state), resources_(resources) {
    std::string log;
    program_ = resources_.CompileProgram(kVertex, kFragment, log);
    if (!program_) {
        Log::Error("GL backend: the particle shader can't be built; particles are not drawn: " + log);
        return;
    }
    viewProjection_ = glGetUniformLocation(program_, "uViewProjection");
    color_ = glGetUniformLocation(program_, "uColor");
    baseMap_ = glGetUniformLocation(program_, "uBaseMap");
    hasBaseMap_ = glGetUniformLocation(program_, "uHasBaseMap");
    state_.UseProgram(program_);
    glUniform1i(baseMap_, 0);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    state_.BindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = static_cast<GLsizei>(kFloatsPerVertex * sizeof(float));
    glEnableVertexAttribArray(GlResources::kPosition);
    glVertexAttribPointer(GlResources::kPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(GlResources::kUv);
    glVertexAttribPointer(GlResources::kUv, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(GlResources::kColor);
    glVertexAttribPointer(GlResources::kColor, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(5 * sizeof(float)));
    state_.BindVertexArray(0);
    state_.UseProgram(0);
}

GlParticlePass::~GlParticlePass() {
    if (buffer_) glDeleteBuffers(1, &buffer_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

void GlParticlePass::Draw(Engine& engine, const Camera& camera, const Mat4& viewProjection) {
    drawn_ = 0;
    if (!program_) return;
    systems_.clear();
    for (const auto& root : engine.activeScene().roots()) Gather(*root, camera, systems_);
    for (const auto& root : engine.persistentScene().roots()) Gather(*root, camera, systems_);
    if (systems_.empty()) return;

    const Mat4 view = CameraViewMatrix(camera);
    // The camera's right and up in world space: the rows of the view's rotation.
    const Vec3 right(view[0][0], view[1][0], view[2][0]);
    const Vec3 up(view[0][1], view[1][1], view[2][1]);
    const Vec3 eye = camera.transform().position();
    batches_.clear();
    for (const ParticleSystem* ps : systems_)
        batches_.push_back({ps, glm::length(Vec3(ps->transform().LocalToWorld()[3]) - eye)});
    std::stable_sort(batches_.begin(), batches_.end(), [](const Batch& a, const Batch& b) { return a.distance > b.distance; });

    state_.UseProgram(program_);
    glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, glm::value_ptr(viewProjection));
    state_.SetBlend(GlState::Blend::Alpha);
    state_.SetDepthTest(true);
    state_.SetDepthMask(false);
    state_.SetPolygonOffset(false);
    state_.BindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);

    for (const Batch& b : batches_) {
        const ParticleSystem& ps = *b.system;
        const Material* m = ps.renderer().material();
        const Color mc = m ? m->color() : Color::White();
        const auto& particles = ps.particles();
        order_.clear();
        for (uint32_t i = 0; i < particles.size(); ++i)
            order_.emplace_back(glm::dot(particles[i].position - eye, particles[i].position - eye), i);
        std::sort(order_.begin(), order_.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        vertices_.clear();
        for (const auto& [d, i] : order_) {
            const Particle& p = particles[i];
            const float life = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
            const float size = p.size * (1.0f + (ps.endSize - 1.0f) * life) * 0.5f;
            float alpha = p.color.a;
            if (ps.fadeOut && life > 0.66f) alpha *= (1.0f - life) / 0.34f;
            const float c = std::cos(p.rotation), s = std::sin(p.rotation);
            const Vec3 ax = (right * c + up * s) * size;
            const Vec3 ay = (up * c - right * s) * size;
            const Vec3 corners[4] = {p.position - ax - ay, p.position + ax - ay, p.position + ax + ay, p.position - ax + ay};
            const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k : {0, 1, 2, 0, 2, 3}) {
                const Vec3& q = corners[k];
                vertices_.insert(vertices_.end(), {q.x, q.y, q.z, uvs[k][0], uvs[k][1], p.color.r, p.color.g, p.color.b, alpha});
            }
        }
        if (vertices_.empty()) continue;
        if (vertices_.size() > bufferFloats_) {
            bufferFloats_ = std::max(vertices_.size(), bufferFloats_ * 2);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bufferFloats_ * sizeof(float)), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data());
        glUniform4f(color_, mc.r, mc.g, mc.b, mc.a);
        // Only particle materials lend their texture; a model's material (a pressed object's
        // burst) gives its colour alone.
        const GLuint texture = m && m->shader() == "particle" ? resources_.ResolveTexture(m->GetTexture("_BaseMap")) : 0;
        state_.BindTexture(texture);
        glUniform1f(hasBaseMap_, texture ? 1.0f : 0.0f);
        const auto count = static_cast<GLsizei>(vertices_.size() / kFloatsPerVertex);
        glDrawArrays(GL_TRIANGLES, 0, count);
        drawn_ += static_cast<size_t>(count) / kVerticesPerParticle;
    }
    state_.SetDepthMask(true);
    state_.BindVertexArray(0);
}

}  // namespace engine
