#include "engine/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/object.h"
#include "engine/render/camera.h"
#include "engine/render/decal_projector.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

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
        const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&r);
        if (skinned && !skinned->isSkinned()) skinned = nullptr;
        for (size_t i = 0; i < mesh->submeshCount(); ++i) {
            const Material* m = r.DrawnMaterial(std::min(i, materials - 1));
            if (!m) continue;
            DrawItem& item = Push(world, m);
            item.mesh = mesh;
            item.streams = streams;
            item.submesh = static_cast<uint32_t>(i);
            item.sortingOrder = r.sortingOrder;
            item.transparent = IsTransparentMaterial(*m);
            item.skinned = skinned;
            item.castShadows = r.castShadows && !item.transparent;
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

}  // namespace engine
