#pragma once
// What each camera draws and in which order, worked out without GL, so those rules hold,
// and are tested, on machines with no GPU: the cameras of a frame in drawing order, their
// view and projection matrices, and the draw items of one camera.
#include <cstdint>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Camera;
class Material;
class Mesh;
class SkinnedMeshRenderer;

// One draw call for one camera.
struct DrawItem {
    enum class Kind : uint8_t { Mesh, Decal };
    Kind kind = Kind::Mesh;
    const Mesh* mesh = nullptr;     // decals: the built-in quad
    const Mesh* streams = nullptr;  // per-vertex streams that take the place of the mesh's own, or null
    uint32_t submesh = 0;
    const Material* material = nullptr;
    Mat4 model{1.0f};  // decals: already laid flat, sized and lifted off the surface
    int renderQueue = 2000;
    int sortingOrder = 0;
    float opacity = 1.0f;  // decals: the projector's fade factor, multiplied into the colour's alpha
    float distance = 0;    // from the camera to the item's origin, for sorting
    uint32_t sequence = 0;  // order of collection: the last tie-break, so equal items keep a fixed order
    bool transparent = false;
    bool castShadows = false;  // an opaque surface of a renderer that throws a shadow
    const SkinnedMeshRenderer* skinned = nullptr;  // deformed by its bones; `model` is the renderer's world matrix
};

// Drawn blended after every opaque item: a render queue of 3000 or more, or a main colour
// that is not fully opaque. Decals are always blended, whatever their material says.
bool IsTransparentMaterial(const Material& material);

// The cameras of this frame in drawing order: enabled base cameras on active objects by
// ascending depth (ties keep the order they were enabled in), each followed by the enabled
// overlay cameras on its stack, in stack order. Overlay cameras on no stack are not drawn.
void CollectCameras(std::vector<Camera*>& out);

// World to view, in GL's convention (the camera looks down −z), from the camera's position
// and rotation; its scale does not distort the view.
Mat4 CameraViewMatrix(const Camera& camera);
// Perspective (vertical field of view) or orthographic, for a surface of this width/height.
// Clip planes and field of view out of range are brought back to usable values.
Mat4 CameraProjectionMatrix(const Camera& camera, float aspect);

// What `camera` draws from the engine's active and persistent scenes, in drawing order:
// opaque items by render queue, then front to back; then transparent items by render queue,
// sorting order, then back to front. Renderers read their own materials when they have them,
// else the shared ones (no instances are made); submesh i uses material i, and submeshes
// beyond the last material use the last one. Objects on layers outside the camera's culling
// mask are left out. `out` is cleared first; its storage is reused from frame to frame.
void CollectDrawItems(Engine& engine, const Camera& camera, std::vector<DrawItem>& out);

}  // namespace engine
