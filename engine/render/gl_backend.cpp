#include "engine/render/gl_backend.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace engine {

// ---------------------------------------------------------------- what each camera draws

namespace {

// A decal is drawn a hair above the surface it lies on, so that it never fights the
// surface's depth even before the polygon offset.
constexpr float kDecalLift = 0.002f;

bool InCullingMask(const Camera& camera, int layer) {
    if (layer < 0 || layer > 31) return true;
    return (static_cast<uint32_t>(camera.cullingMask) >> layer) & 1u;
}

class Collector {
public:
    Collector(const Camera& camera, std::vector<DrawItem>& out)
        : camera_(camera), eye_(camera.transform().position()), out_(out) {}

    // World matrices are built on the way down, so each object costs one matrix product
    // instead of a walk up its parent chain.
    void Walk(const Object& o, const Mat4& parentWorld) {
        if (!o.activeSelf()) return;
        const Mat4 world = parentWorld * o.transform().LocalMatrix();
        if (InCullingMask(camera_, o.layer)) {
            for (const auto& c : o.components()) {
                if (!c->enabled()) continue;
                if (const auto* r = dynamic_cast<const Renderer*>(c.get())) {
                    AddRenderer(*r, world);
                } else if (const auto* d = dynamic_cast<const DecalProjector*>(c.get())) {
                    AddDecal(*d, world);
                }
            }
        }
        for (const auto& child : o.children()) Walk(*child, world);
    }

private:
    void AddRenderer(const Renderer& r, const Mat4& world) {
        const Mesh* mesh = r.drawnMesh();
        const size_t materials = r.materialCount();
        if (!mesh || materials == 0) return;
        const auto* meshRenderer = dynamic_cast<const MeshRenderer*>(&r);
        const Mesh* streams = meshRenderer ? meshRenderer->additionalVertexStreams : nullptr;
        for (size_t i = 0; i < mesh->submeshCount(); ++i) {
            const Material* m = r.DrawnMaterial(std::min(i, materials - 1));
            if (!m) continue;
            DrawItem& item = Push(world, m);
            item.mesh = mesh;
            item.streams = streams;
            item.submesh = static_cast<uint32_t>(i);
            item.sortingOrder = r.sortingOrder;
            item.transparent = IsTransparentMaterial(*m);
        }
    }

    void AddDecal(const DecalProjector& d, const Mat4& world) {
        const DecalRenderer* dr = d.renderer();
        const Mesh* quad = BuiltinMesh("builtin:quad");
        if (!dr || !quad) return;
        // The built-in quad lies in xy facing −z; turned a quarter about x it lies in xz
        // facing up, then it takes the projector's width (x) and depth (z).
        Mat4 flat(0.0f);
        flat[0] = Vec4(d.size.x, 0, 0, 0);
        flat[1] = Vec4(0, 0, d.size.z, 0);
        flat[2] = Vec4(0, -1, 0, 0);
        flat[3] = Vec4(0, kDecalLift, 0, 1);
        DrawItem& item = Push(world * flat, dr->material());
        item.kind = DrawItem::Kind::Decal;
        item.mesh = quad;
        item.sortingOrder = dr->sortingOrder;
        item.opacity = std::clamp(d.fadeFactor, 0.0f, 1.0f);
        item.transparent = true;
    }

    DrawItem& Push(const Mat4& model, const Material* m) {
        DrawItem& item = out_.emplace_back();
        item.model = model;
        item.material = m;
        item.renderQueue = m->renderQueue();
        item.distance = glm::length(Vec3(model[3]) - eye_);
        item.sequence = static_cast<uint32_t>(out_.size() - 1);
        return item;
    }

    const Camera& camera_;
    const Vec3 eye_;
    std::vector<DrawItem>& out_;
};

bool DrawsBefore(const DrawItem& a, const DrawItem& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (a.renderQueue != b.renderQueue) return a.renderQueue < b.renderQueue;
    if (a.transparent) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        if (a.distance != b.distance) return a.distance > b.distance;
    } else if (a.distance != b.distance) {
        return a.distance < b.distance;
    }
    return a.sequence < b.sequence;
}

}  // namespace

bool IsTransparentMaterial(const Material& material) {
    return material.renderQueue() >= 3000 || material.color().a < 1.0f;
}

void CollectCameras(std::vector<Camera*>& out) {
    out.clear();
    for (const Handle<Camera>& h : Camera::allCameras())
        if (Camera* c = h.get(); c && c->isActiveAndEnabled() && c->renderType == CameraRenderType::Base)
            out.push_back(c);
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    // Overlays go in behind their base; walking by index keeps the loop valid while it grows.
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i]->renderType != CameraRenderType::Base) continue;
        size_t at = i + 1;
        for (const Handle<Camera>& h : out[i]->cameraStack)
            if (Camera* c = h.get(); c && c->isActiveAndEnabled() && c->renderType == CameraRenderType::Overlay)
                out.insert(out.begin() + static_cast<std::ptrdiff_t>(at++), c);
        i = at - 1;
    }
}

Mat4 CameraViewMatrix(const Camera& camera) {
    const Transform& t = camera.transform();
    Mat4 cameraToWorld = glm::mat4_cast(t.rotation());
    cameraToWorld[3] = Vec4(t.position(), 1.0f);
    // The scene's cameras look along +z; GL's look along −z.
    const Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    return flipZ * glm::affineInverse(cameraToWorld);
}

Mat4 CameraProjectionMatrix(const Camera& camera, float aspect) {
    if (!(aspect > 0.0f) || !std::isfinite(aspect)) aspect = 1.0f;
    float nearPlane = camera.nearClipPlane;
    float farPlane = camera.farClipPlane;
    if (!(nearPlane > 0.0f)) nearPlane = 0.01f;
    if (!(farPlane > nearPlane)) farPlane = nearPlane + 1000.0f;
    if (camera.orthographic) {
        const float h = camera.orthographicSize > 0.0f ? camera.orthographicSize : 1.0f;
        return glm::ortho(-h * aspect, h * aspect, -h, h, nearPlane, farPlane);
    }
    const float fov = std::clamp(camera.fieldOfView, 1.0f, 179.0f);
    return glm::perspective(glm::radians(fov), aspect, nearPlane, farPlane);
}

void CollectDrawItems(Engine& engine, const Camera& camera, std::vector<DrawItem>& out) {
    out.clear();
    Collector collector(camera, out);
    const Mat4 identity(1.0f);
    for (const auto& root : engine.activeScene().roots()) collector.Walk(*root, identity);
    for (const auto& root : engine.persistentScene().roots()) collector.Walk(*root, identity);
    std::sort(out.begin(), out.end(), DrawsBefore);
}

// ---------------------------------------------------------------- GL resources

namespace {

enum ProgramKind { kLitProgram, kUnlitProgram, kGradientProgram, kProgramCount };
constexpr const char* kProgramNames[kProgramCount] = {"lit", "unlit", "gradient"};

enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3 };

constexpr const char* kVertexShader = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
void main() {
    vNormal = uNormalMatrix * aNormal;
    vUv = aUv.xy;
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

constexpr const char* kFragmentShader = R"(
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
uniform vec4 uColor;
uniform vec4 uTopColor;
uniform vec4 uBottomColor;
uniform sampler2D uBaseMap;
uniform float uHasBaseMap;
uniform vec3 uLightDirection;
out vec4 fragColor;
void main() {
#ifdef GRADIENT
    vec4 base = mix(uBottomColor, uTopColor, clamp(vUv.y, 0.0, 1.0)) * uColor;
#else
    vec4 base = uColor * vColor;
    if (uHasBaseMap > 0.5) base *= texture(uBaseMap, vUv);
#endif
#ifdef LIT
    // A mesh without normals reads (0, 0, 0) here and is shown unshaded.
    float len = length(vNormal);
    if (len > 1e-4) {
        vec3 n = vNormal / len;
        float sky = 0.5 + 0.5 * n.y;
        float light = mix(0.42, 0.62, sky) + 0.5 * max(dot(n, uLightDirection), 0.0);
        base.rgb *= light;
    }
#endif
    fragColor = base;
}
)";

struct Program {
    GLuint id = 0;
    GLint model = -1, viewProjection = -1, normalMatrix = -1, color = -1, topColor = -1, bottomColor = -1,
          baseMap = -1, hasBaseMap = -1, lightDirection = -1;
};

struct GpuMesh {
    GLuint position = 0, normal = 0, uv = 0, color = 0, index = 0;
    size_t vertexCount = 0, normalCount = 0, uvCount = 0, colorCount = 0, indexCount = 0;
    struct Range {
        uint32_t first, count;
    };
    std::vector<Range> submeshes;
    uint64_t version = 0;
    bool uploaded = false;
    bool drawable = false;
    int64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
};

size_t IndexCount(const Mesh& m) {
    size_t n = 0;
    for (const Submesh& s : m.submeshes) n += s.indices.size();
    return n;
}

// Sends one stream; an empty one leaves the buffer alone and reads as absent.
template <class T>
size_t SendStream(GLuint& buffer, const std::vector<T>& data) {
    if (data.empty()) return 0;
    if (!buffer) glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(T)), data.data(), GL_STATIC_DRAW);
    return data.size();
}

static_assert(sizeof(Color) == 4 * sizeof(float), "colours are sent to GL as four floats");
static_assert(sizeof(Vec3) == 3 * sizeof(float) && sizeof(Vec4) == 4 * sizeof(float));

}  // namespace

struct GlBackend::Impl {
    bool desktop = true;
    Program programs[kProgramCount];
    GLuint vao = 0;
    std::unordered_map<const Mesh*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    std::vector<Camera*> cameras;
    std::vector<DrawItem> items;
    std::vector<uint8_t> scratch;  // texture rows turned upside down for upload
    int64_t frame = 0;

    // The scaled target, when the render scale is not 1.
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboWidth = 0, fboHeight = 0;
    bool fboFailed = false;

    // What the vertex arrays are set up for, so consecutive draws of one mesh skip it.
    const GpuMesh* boundMesh = nullptr;
    const GpuMesh* boundStreams = nullptr;

    // Each kind of fault is reported once; the game goes on without the thing that failed.
    std::vector<unsigned> reportedGlErrors;
    std::unordered_map<const Mesh*, uint64_t> reportedMeshes;  // the version that was reported
    std::vector<std::string> reportedShaders;

    ~Impl() {
        for (auto& [mesh, g] : meshes) DeleteMesh(g);
        for (auto& [tex, g] : textures) glDeleteTextures(1, &g.id);
        for (Program& p : programs)
            if (p.id) glDeleteProgram(p.id);
        if (vao) glDeleteVertexArrays(1, &vao);
        DeleteTarget();
    }

    static void DeleteMesh(GpuMesh& g) {
        GLuint buffers[] = {g.position, g.normal, g.uv, g.color, g.index};
        glDeleteBuffers(5, buffers);
    }

    void DeleteTarget() {
        if (fbo) glDeleteFramebuffers(1, &fbo);
        if (fboColor) glDeleteRenderbuffers(1, &fboColor);
        if (fboDepth) glDeleteRenderbuffers(1, &fboDepth);
        fbo = fboColor = fboDepth = 0;
        fboWidth = fboHeight = 0;
    }

    // ---- shaders

    GLuint CompileStage(GLenum stage, const std::string& source, std::string& log) const {
        const GLuint s = glCreateShader(stage);
        const char* text = source.c_str();
        glShaderSource(s, 1, &text, nullptr);
        glCompileShader(s);
        GLint ok = GL_FALSE;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char buf[2048] = {};
            glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
            log = buf;
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    bool BuildProgram(ProgramKind kind) {
        const std::string header = desktop ? "#version 330 core\n" : "#version 300 es\nprecision highp float;\n";
        const std::string defines = kind == kLitProgram        ? "#define LIT\n"
                                    : kind == kGradientProgram ? "#define GRADIENT\n"
                                                               : "";
        std::string log;
        const GLuint vs = CompileStage(GL_VERTEX_SHADER, header + kVertexShader, log);
        const GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, header + defines + kFragmentShader, log) : 0;
        GLuint id = 0;
        if (vs && fs) {
            id = glCreateProgram();
            glAttachShader(id, vs);
            glAttachShader(id, fs);
            glLinkProgram(id);
            GLint ok = GL_FALSE;
            glGetProgramiv(id, GL_LINK_STATUS, &ok);
            if (!ok) {
                char buf[2048] = {};
                glGetProgramInfoLog(id, sizeof buf - 1, nullptr, buf);
                log = buf;
                glDeleteProgram(id);
                id = 0;
            }
        }
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        if (!id) {
            Log::Error(std::string("GL backend: the \"") + kProgramNames[kind] + "\" shader can't be built; what uses it is not drawn: " +
                       log);
            return false;
        }
        Program& p = programs[kind];
        p.id = id;
        p.model = glGetUniformLocation(id, "uModel");
        p.viewProjection = glGetUniformLocation(id, "uViewProjection");
        p.normalMatrix = glGetUniformLocation(id, "uNormalMatrix");
        p.color = glGetUniformLocation(id, "uColor");
        p.topColor = glGetUniformLocation(id, "uTopColor");
        p.bottomColor = glGetUniformLocation(id, "uBottomColor");
        p.baseMap = glGetUniformLocation(id, "uBaseMap");
        p.hasBaseMap = glGetUniformLocation(id, "uHasBaseMap");
        p.lightDirection = glGetUniformLocation(id, "uLightDirection");
        glUseProgram(id);
        glUniform1i(p.baseMap, 0);
        // From above, a little to the right, and from the viewer's side of the stage.
        const Vec3 light = glm::normalize(Vec3(0.35f, 1.0f, -0.6f));
        glUniform3f(p.lightDirection, light.x, light.y, light.z);
        glUseProgram(0);
        return true;
    }

    // The program a material is drawn with; null when it has none (unknown shaders are
    // drawn lit, and said so once).
    const Program* ProgramFor(const DrawItem& item) {
        const std::string& shader = item.material->shader();
        ProgramKind kind = kLitProgram;
        if (item.kind == DrawItem::Kind::Decal || shader == "unlit" || shader == "decal" || shader == "particle") {
            kind = kUnlitProgram;
        } else if (shader == "gradient") {
            kind = kGradientProgram;
        } else if (shader != "lit" && !shader.empty() &&
                   std::find(reportedShaders.begin(), reportedShaders.end(), shader) == reportedShaders.end()) {
            reportedShaders.push_back(shader);
            Log::Warning("GL backend: material \"" + item.material->name + "\" asks for the unknown shader \"" + shader +
                         "\"; it is drawn lit");
        }
        return programs[kind].id ? &programs[kind] : nullptr;
    }

    // ---- meshes and textures

    // The mesh's buffers, sent again whenever its vertex data changed. Null when it can't be
    // drawn. `asStreams`: only its per-vertex streams are used, positions need not match.
    GpuMesh* Resolve(const Mesh& m, bool asStreams) {
        GpuMesh& g = meshes[&m];
        g.lastUsed = frame;
        // A changed version, or a new mesh at a freed one's address, shows in the counts.
        if (!g.uploaded || g.version != m.version() || g.vertexCount != m.vertexCount() || g.indexCount != IndexCount(m)) {
            g.uploaded = true;
            g.version = m.version();
            g.vertexCount = m.vertexCount();
            g.indexCount = IndexCount(m);
            g.drawable = false;
            if (boundMesh == &g || boundStreams == &g) boundMesh = boundStreams = nullptr;
            const std::string fault = asStreams ? std::string() : m.Validate();
            if (!fault.empty()) {
                auto [it, fresh] = reportedMeshes.try_emplace(&m, m.version());
                if (fresh || it->second != m.version()) {
                    it->second = m.version();
                    Log::Error("GL backend: mesh \"" + (m.path.empty() ? m.name : m.path) + "\" is not drawn: " + fault);
                }
                return nullptr;
            }
            SendStream(g.position, m.positions);
            g.normalCount = SendStream(g.normal, m.normals);
            g.uvCount = SendStream(g.uv, m.uvs[0]);
            g.colorCount = SendStream(g.color, m.colors);
            g.submeshes.clear();
            if (!asStreams && g.indexCount > 0) {
                if (!g.index) glGenBuffers(1, &g.index);
                // The index buffer is element-array state of the vertex array: bind that first.
                glBindVertexArray(vao);
                boundMesh = boundStreams = nullptr;
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index);
                glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(g.indexCount * sizeof(uint32_t)), nullptr,
                             GL_STATIC_DRAW);
                uint32_t first = 0;
                for (const Submesh& s : m.submeshes) {
                    const auto count = static_cast<uint32_t>(s.indices.size());
                    if (count)
                        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(first * sizeof(uint32_t)),
                                        static_cast<GLsizeiptr>(count * sizeof(uint32_t)), s.indices.data());
                    g.submeshes.push_back({first, count});
                    first += count;
                }
            }
            g.drawable = asStreams || (g.vertexCount > 0 && g.indexCount > 0);
        }
        return g.drawable ? &g : nullptr;
    }

    GLuint ResolveTexture(const Texture* t) {
        if (!t || t->width() <= 0 || t->height() <= 0) return 0;
        GpuTexture& g = textures[t];
        g.lastUsed = frame;
        if (g.id && g.width == t->width() && g.height == t->height()) return g.id;
        if (!g.id) glGenTextures(1, &g.id);
        g.width = t->width();
        g.height = t->height();
        // Images are stored from the top row; texture coordinates have v = 0 at the bottom.
        const size_t row = static_cast<size_t>(g.width) * 4;
        scratch.resize(row * g.height);
        for (int y = 0; y < g.height; ++y)
            std::copy_n(&t->pixels()[row * (g.height - 1 - y)], row, &scratch[row * y]);
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, g.width, g.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        return g.id;
    }

    // GPU copies of meshes and textures no longer drawn go after a while, so run-time
    // meshes that come and go don't pile up.
    void EvictUnused() {
        constexpr int64_t kKeepFrames = 600;
        if (frame % kKeepFrames != 0) return;
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (frame - it->second.lastUsed > kKeepFrames) {
                if (boundMesh == &it->second || boundStreams == &it->second) boundMesh = boundStreams = nullptr;
                DeleteMesh(it->second);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (frame - it->second.lastUsed > kKeepFrames) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // ---- drawing

    static void BindStream(GLuint attribute, const GpuMesh* source, GLuint buffer, GLint size, float x, float y, float z,
                           float w) {
        if (source) {
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
            glVertexAttribPointer(attribute, size, GL_FLOAT, GL_FALSE, 0, nullptr);
            glEnableVertexAttribArray(attribute);
        } else {
            // An absent stream reads as one constant value for every vertex.
            glDisableVertexAttribArray(attribute);
            glVertexAttrib4f(attribute, x, y, z, w);
        }
    }

    void BindMesh(const GpuMesh& g, const GpuMesh* s) {
        if (boundMesh == &g && boundStreams == s) return;
        boundMesh = &g;
        boundStreams = s;
        const size_t n = g.vertexCount;
        auto pick = [n, &g, s](size_t GpuMesh::*count) -> const GpuMesh* {
            if (s && s->*count == n) return s;
            return g.*count == n ? &g : nullptr;
        };
        const GpuMesh* normals = pick(&GpuMesh::normalCount);
        const GpuMesh* uvs = pick(&GpuMesh::uvCount);
        const GpuMesh* colors = pick(&GpuMesh::colorCount);
        BindStream(kPosition, &g, g.position, 3, 0, 0, 0, 1);
        BindStream(kNormal, normals, normals ? normals->normal : 0, 3, 0, 0, 0, 0);
        BindStream(kUv, uvs, uvs ? uvs->uv : 0, 4, 0, 0, 0, 0);
        BindStream(kColor, colors, colors ? colors->color : 0, 4, 1, 1, 1, 1);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.index);
    }

    void Draw(const DrawItem& item, const Mat4& viewProjection) {
        const Program* p = ProgramFor(item);
        if (!p) return;
        const GpuMesh* g = Resolve(*item.mesh, false);
        if (!g || item.submesh >= g->submeshes.size() || g->submeshes[item.submesh].count == 0) return;
        const GpuMesh* s = item.streams ? Resolve(*item.streams, true) : nullptr;

        glUseProgram(p->id);
        const Material& m = *item.material;
        glUniformMatrix4fv(p->model, 1, GL_FALSE, glm::value_ptr(item.model));
        glUniformMatrix4fv(p->viewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
        const glm::mat3 linear(item.model);
        // A squashed-flat object has no inverse; its normals are then left as they come.
        const glm::mat3 normalMatrix =
            std::abs(glm::determinant(linear)) > 1e-12f ? glm::inverseTranspose(linear) : linear;
        glUniformMatrix3fv(p->normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        const Color c = m.color();
        glUniform4f(p->color, c.r, c.g, c.b, c.a * item.opacity);
        if (p->topColor >= 0) {
            const Color top = m.HasProperty("_TopColor") ? m.GetColor("_TopColor") : c;
            const Color bottom = m.HasProperty("_BottomColor") ? m.GetColor("_BottomColor") : c;
            glUniform4f(p->topColor, top.r, top.g, top.b, top.a);
            glUniform4f(p->bottomColor, bottom.r, bottom.g, bottom.b, bottom.a);
        }
        const GLuint texture = ResolveTexture(m.GetTexture("_BaseMap"));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glUniform1f(p->hasBaseMap, texture ? 1.0f : 0.0f);

        if (item.transparent) {
            glEnable(GL_BLEND);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDepthMask(GL_FALSE);
        } else {
            glDisable(GL_BLEND);
            glDepthMask(GL_TRUE);
        }
        if (item.kind == DrawItem::Kind::Decal) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1.0f, -4.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }

        glBindVertexArray(vao);
        BindMesh(*g, s);
        const GpuMesh::Range r = g->submeshes[item.submesh];
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(r.count), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(static_cast<uintptr_t>(r.first) * sizeof(uint32_t)));
    }

    // The framebuffer the scene goes into: the window's own at render scale 1, else an
    // offscreen one of the scaled size that is stretched onto the window afterwards.
    GLuint SceneTarget(int width, int height, int& targetWidth, int& targetHeight) {
        const float scale = RenderQuality::renderScale();
        targetWidth = width;
        targetHeight = height;
        if (std::abs(scale - 1.0f) < 1e-3f || fboFailed) return 0;
        targetWidth = std::max(1, static_cast<int>(std::lround(width * scale)));
        targetHeight = std::max(1, static_cast<int>(std::lround(height * scale)));
        if (fbo && fboWidth == targetWidth && fboHeight == targetHeight) return fbo;
        DeleteTarget();
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &fboColor);
        glGenRenderbuffers(1, &fboDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, targetWidth, targetHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetWidth, targetHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", status);
            Log::Error(std::string("GL backend: no offscreen target for the render scale (status ") + code +
                       "); drawing at full resolution");
            DeleteTarget();
            fboFailed = true;
            targetWidth = width;
            targetHeight = height;
            return 0;
        }
        fboWidth = targetWidth;
        fboHeight = targetHeight;
        return fbo;
    }

    void ReportGlErrors() {
        for (GLenum e = glGetError(), guard = 0; e != GL_NO_ERROR && guard < 16; e = glGetError(), ++guard) {
            if (std::find(reportedGlErrors.begin(), reportedGlErrors.end(), e) != reportedGlErrors.end()) continue;
            reportedGlErrors.push_back(e);
            char code[16];
            std::snprintf(code, sizeof code, "0x%04X", e);
            Log::Error(std::string("GL backend: OpenGL error ") + code + " while drawing a frame");
        }
    }
};

// ---------------------------------------------------------------- the backend

std::unique_ptr<GlBackend> GlBackend::Create(std::string& error) {
    const bool desktop = epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if (version < (desktop ? 33 : 30)) {
        error = std::string("OpenGL ") + (desktop ? "3.3" : "ES 3.0") + " is needed, the context has " +
                std::to_string(version / 10) + "." + std::to_string(version % 10);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->desktop = desktop;
    glGenVertexArrays(1, &impl->vao);
    for (int k = 0; k < kProgramCount; ++k) impl->BuildProgram(static_cast<ProgramKind>(k));
    impl->ReportGlErrors();
    return std::unique_ptr<GlBackend>(new GlBackend(std::move(impl)));
}

GlBackend::GlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

GlBackend::~GlBackend() = default;

void GlBackend::DrawFrame(Engine& engine) {
    Impl& s = *impl_;
    ++framesDrawn_;
    ++s.frame;
    s.EvictUnused();
    s.boundMesh = s.boundStreams = nullptr;

    const int width = viewportWidth(), height = viewportHeight();
    int tw = width, th = height;
    const GLuint target = s.SceneTarget(width, height, tw, th);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, tw, th);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Scale may mirror an object, and built-in and imported meshes need not agree on winding.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    CollectCameras(s.cameras);
    if (s.cameras.empty()) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    for (const Camera* camera : s.cameras) {
        glDepthMask(GL_TRUE);
        if (camera->renderType == CameraRenderType::Base) {
            const Color& c = camera->clearColor;
            glClearColor(c.r, c.g, c.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        const Mat4 viewProjection = CameraProjectionMatrix(*camera, aspect) * CameraViewMatrix(*camera);
        CollectDrawItems(engine, *camera, s.items);
        for (const DrawItem& item : s.items) s.Draw(item, viewProjection);
    }
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);

    if (target) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, tw, th, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    s.ReportGlErrors();
}

bool GlBackend::SaveScreenshot(const std::string& path, std::string& error) const {
    const int w = viewportWidth(), h = viewportHeight();
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%04X", e);
        error = std::string("can't read the frame back (OpenGL error ") + code + ")";
        return false;
    }
    // GL reads rows from the bottom; the image file starts at the top. The frame is opaque
    // whatever alpha the blending left behind.
    stbi_flip_vertically_on_write(1);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    const int ok = stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        error = path + ": can't write the image";
        return false;
    }
    return true;
}

}  // namespace engine
