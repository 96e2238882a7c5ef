#pragma once
// The physics world: colliders, rigid bodies, trigger notifications and ray casts.
//
// The host makes one after its Engine and destroys it before the Engine (declare it after the
// Engine, as tests do):
//
//   engine::Engine engine;
//   engine::PhysicsWorld physics;   // registers with the current engine
//
// There is one world at a time (PhysicsWorld::Current()). Colliders and bodies enabled before
// it exists join it when it is made; without a world nothing collides or notifies, and the
// functions of namespace Physics log an error and do nothing.
//
// The step. The engine calls OnFixedStep(Δ) at its fixed step (0.02 s). One step:
//   1. every collider takes its object's world position, rotation and lossy scale; bodies
//      take their object's pose; dynamic bodies take `velocity`, `angularVelocity` and the
//      forces added since the last step;
//   2. the simulation advances by Δ (gravity, forces, contacts between solid colliders);
//   3. dynamic bodies write their pose to their transform and their velocities back;
//   4. trigger notifications for this step are delivered.
//
// Trigger rules.
//   - A pair of colliders notifies when at least one of the two is a trigger and at least one
//     belongs to a rigid body, kinematic included. Two triggers without bodies, or a trigger
//     without a body and a solid collider without one, never notify.
//   - Colliders that belong to the same rigid body never pair.
//   - Pairs that cannot notify are dropped by the broadphase, before any exact shape test, so
//     they cost nothing per step. Solid pairs are tested only where one side is a dynamic body.
//   - A pair overlaps in a step when the exact shapes touch or interpenetrate at the poses of
//     that step. Compared with the step before: a new pair gets OnTriggerEnter, a pair that
//     goes on gets OnTriggerStay, a pair that ended gets OnTriggerExit. In one step every Exit
//     comes first, then every Enter, then every Stay; within each, pairs are ordered by their
//     colliders' ids (creation order).
//   - Each notification goes to both sides: on each side, to every component of the collider's
//     object, then of its rigid body's object if that is another object; each receives the
//     other side's collider. Components are taken in their object's order; one added during
//     the notification waits for the next.
//   - Nothing reaches a component that is disabled, on an inactive object, or on an object
//     that is destroyed or waits for its destruction (or under one); this is checked again
//     right before each call, so a component disabled, deactivated or destroyed by an earlier
//     callback of the same step is skipped.
//   - A collider leaves physics when it is disabled, its object deactivated, or it is
//     destroyed. Then, at once, the other side of each pair it had entered receives
//     OnTriggerExit with the leaving collider (still valid during that call); the leaving side
//     receives nothing, and notifications still due to or about it this step are dropped. A
//     collider that comes back enters anew.
//   - A pair that stops being able to notify (a body removed, a trigger turned solid) ends
//     like a pair that stopped overlapping: Exit to both sides at the next step.
//
// Changes to `isTrigger`, shape sizes, `center`, transforms and body settings are picked up
// at the next step (and by ray casts). Re-parenting a collider under another rigid body is
// picked up when a rigid body is enabled or disabled anywhere, or when the collider is
// re-enabled.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"

namespace engine {

class Collider;
class RigidBody;

inline constexpr Vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

struct RaycastHit {
    Collider* collider = nullptr;
    Vec3 point{0.0f};    // world space
    Vec3 normal{0.0f};   // of the surface hit, world space, unit length
    float distance = 0;  // from the ray's origin
};

class PhysicsWorld final : public EngineService {
public:
    PhysicsWorld();  // on Engine::Current()
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The world in use, or null.
    static PhysicsWorld* Current();

    void SetGravity(const Vec3& g);
    Vec3 gravity() const;

    // One step of dt seconds (see the top of this file).
    void OnFixedStep(float dt) override;

    // Every collider that the ray from `origin` along `direction` meets within `maxDistance`,
    // nearest first: colliders whose object's layer is in `layerMask` (bit n for layer n),
    // triggers only when `includeTriggers`. A ray starting inside a collider does not hit it.
    // Rays reach at most 1e6 units. A zero or non-finite direction is reported and hits
    // nothing.
    std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       uint32_t layerMask = kAllLayers, bool includeTriggers = true);
    // The same, into `hits` (cleared first), so that a caller can reuse its storage.
    void RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                    bool includeTriggers, std::vector<RaycastHit>& hits);

    // For tests and diagnostics.
    int64_t stepCount() const;
    size_t colliderCount() const;        // colliders in the world
    size_t broadphasePairCount() const;  // pairs that passed the broadphase (tested exactly)
    size_t triggerPairCount() const;     // notifying pairs overlapping after the last step

private:
    friend class Collider;
    friend class RigidBody;
    struct Impl;

    // Called by colliders and bodies as they come and go; `notify` is false from destructors.
    static void ColliderEnabled(Collider& c);
    static void ColliderDisabled(Collider& c, bool notify);
    static void BodyEnabled(RigidBody& b);
    static void BodyDisabled(RigidBody& b);

    void Attach(Engine& engine);

    Engine* engine_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

// Shortcuts on the current physics world.
namespace Physics {
Vec3 gravity();  // kDefaultGravity without a world
void SetGravity(const Vec3& g);
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction,
                                   float maxDistance = std::numeric_limits<float>::infinity(),
                                   uint32_t layerMask = kAllLayers, bool includeTriggers = true);
}  // namespace Physics

}  // namespace engine
