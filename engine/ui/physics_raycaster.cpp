#include "engine/ui/physics_raycaster.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"

namespace engine {

namespace {
std::vector<PhysicsRaycaster*>& Enabled() {
    static std::vector<PhysicsRaycaster*> list;
    return list;
}
}  // namespace

void PhysicsRaycaster::Reflect(TypeBuilder<PhysicsRaycaster>& t) { t.Field("eventMask", &PhysicsRaycaster::eventMask); }

PhysicsRaycaster::~PhysicsRaycaster() { std::erase(Enabled(), this); }

void PhysicsRaycaster::OnEnable() { Enabled().push_back(this); }
void PhysicsRaycaster::OnDisable() { std::erase(Enabled(), this); }

std::vector<PhysicsRaycaster*> PhysicsRaycaster::All() {
    std::vector<PhysicsRaycaster*> out;
    for (PhysicsRaycaster* r : Enabled()) {
        const Camera* cam = r->object().GetComponent<Camera>();
        if (r->isActiveAndEnabled() && cam && cam->isActiveAndEnabled()) out.push_back(r);
    }
    std::stable_sort(out.begin(), out.end(), [](const PhysicsRaycaster* a, const PhysicsRaycaster* b) {
        return a->object().GetComponent<Camera>()->depth > b->object().GetComponent<Camera>()->depth;
    });
    return out;
}

bool PhysicsRaycaster::ScreenPointToRay(Vec2 screen, Vec2 size, Vec3& origin, Vec3& direction) const {
    const Camera* cam = object().GetComponent<Camera>();
    if (!cam || !(size.x > 0 && size.y > 0)) return false;
    const float aspect = size.x / size.y;
    const Vec2 ndc = screen / size * 2.0f - Vec2(1.0f);
    const Transform& t = cam->transform();
    const Quat rot = t.rotation();
    if (cam->orthographic) {
        const float h = cam->orthographicSize > 0 ? cam->orthographicSize : 1.0f;
        origin = t.position() + rot * Vec3(ndc.x * h * aspect, ndc.y * h, 0.0f);
        direction = rot * Vec3(0, 0, 1);
    } else {
        // The scene's cameras look along +z with y up and x to the right.
        const float fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        const float tanHalf = std::tan(fov * 0.5f * 3.14159265358979f / 180.0f);
        origin = t.position();
        direction = glm::normalize(rot * Vec3(ndc.x * tanHalf * aspect, ndc.y * tanHalf, 1.0f));
    }
    return true;
}

void PhysicsRaycaster::Raycast(Vec2 screen, std::vector<UiRaycastResult>& out) const {
    PhysicsWorld* world = PhysicsWorld::Current();
    const Camera* cam = object().GetComponent<Camera>();
    if (!world || !cam) return;
    Vec3 origin, direction;
    if (!ScreenPointToRay(screen, UiScreenSize(), origin, direction)) return;
    const uint32_t mask = static_cast<uint32_t>(eventMask) & static_cast<uint32_t>(cam->cullingMask);
    const float reach = cam->farClipPlane > 0 ? cam->farClipPlane : 1000.0f;
    std::vector<RaycastHit> hits;
    world->RaycastAll(origin, direction, reach, mask, true, hits);
    for (const RaycastHit& h : hits)
        if (h.collider) out.push_back({&h.collider->object(), false, h.point, h.distance});
}

}  // namespace engine
