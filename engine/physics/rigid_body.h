#pragma once
// Rigid bodies: what makes colliders move under physics, or lets a moved collider notify.
//
// A body owns the colliders on its object and on child objects that have no body of their
// own. A dynamic body is simulated: gravity, forces and contacts with solid colliders move it,
// and after every step its pose is written to its object's transform and its velocities to
// `velocity` and `angularVelocity`. A kinematic body is moved by its transform (like a
// collider without a body) and reads back the velocity of that motion; it pushes dynamic
// bodies, is not pushed, and ignores forces. Either kind lets its colliders' trigger pairs
// notify (rules in physics_world.h).
//
// The body's origin is its object's origin; its mass spreads over the bounds of its solid
// colliders. A body never sleeps.
#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class PhysicsWorld;
struct BodyEntry;

// How AddForce changes a body's velocity over the next physics step of length Δ.
enum class ForceMode {
    Force,           // v += F / mass · Δ
    Acceleration,    // v += a · Δ, whatever the mass
    Impulse,         // v += J / mass, all of it in that one step
    VelocityChange,  // v += Δv, whatever the mass
};

class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float mass = 1.0f;  // must be > 0; other values are reported and a tiny mass is used
    float drag = 0.0f;  // each step the velocity loses the fraction drag·Δ (at most all of it)
    float angularDrag = 0.05f;
    bool useGravity = true;
    bool isKinematic = false;
    // World space, units per second and radians per second. A dynamic body starts the next
    // step from what is written here.
    Vec3 velocity{0.0f};
    Vec3 angularVelocity{0.0f};

    // Applied during the next physics step and then forgotten; added up when called more
    // than once. Kinematic bodies ignore them. Non-finite values are reported and ignored.
    void AddForce(const Vec3& v, ForceMode mode = ForceMode::Force);

    static void Reflect(TypeBuilder<RigidBody>& b);

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;

    // Pending for the next step, by how they scale with mass.
    Vec3 pendingForce_{0.0f};           // Force
    Vec3 pendingAcceleration_{0.0f};    // Acceleration
    Vec3 pendingImpulse_{0.0f};         // Impulse
    Vec3 pendingVelocityChange_{0.0f};  // VelocityChange

    BodyEntry* entry_ = nullptr;
    size_t enabledIndex_ = static_cast<size_t>(-1);
};

}  // namespace engine
