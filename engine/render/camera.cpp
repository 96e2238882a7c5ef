#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/object.h"

namespace engine {

namespace {
// Handles, not pointers: a camera destroyed without its disable step (an engine torn down
// with its scenes) reads as empty instead of dangling.
std::vector<Handle<Camera>>& Live() {
    static std::vector<Handle<Camera>> cameras;
    return cameras;
}
void Prune() {
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(), [](const Handle<Camera>& h) { return !h; }), live.end());
}
}  // namespace

void Camera::OnEnable() {
    Prune();
    Live().emplace_back(this);
}

void Camera::OnDisable() {
    auto& live = Live();
    live.erase(std::remove_if(live.begin(), live.end(), [this](const Handle<Camera>& h) { return !h || h.get() == this; }),
               live.end());
}

Camera* Camera::main() {
    for (const Handle<Camera>& h : Live())
        if (Camera* c = h.get(); c && c->isActiveAndEnabled() && c->object().CompareTag("MainCamera")) return c;
    return nullptr;
}

const std::vector<Handle<Camera>>& Camera::allCameras() {
    Prune();
    return Live();
}

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("clearColor", &Camera::clearColor)
        .Field("depth", &Camera::depth)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("renderType", &Camera::renderType)
        .Field("cameraStack", &Camera::cameraStack);
}

void FieldCodec<CameraRenderType>::Read(const Json& j, CameraRenderType& v, LoadContext&) {
    if (j == "Base") {
        v = CameraRenderType::Base;
    } else if (j == "Overlay") {
        v = CameraRenderType::Overlay;
    } else {
        throw FieldError("expected \"Base\" or \"Overlay\"");
    }
}

Json FieldCodec<CameraRenderType>::Write(const CameraRenderType& v, const DumpContext&) {
    return v == CameraRenderType::Base ? "Base" : "Overlay";
}

}  // namespace engine
