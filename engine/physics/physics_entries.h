#pragma once
// What the physics world keeps for each collider and rigid body beside its Bullet objects.
// Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/physics/collider.h"

namespace engine {

class RigidBody;

// What a Bullet object's user pointer points at.
enum ProxyKind : int { kColliderProxy = 1, kBodyProxy = 2 };

struct BodyEntry;

// A collider in the world. A trigger, or a solid collider without a rigid body, is a Bullet
// object of its own; a solid collider of a rigid body is a child shape of that body.
struct ColliderEntry {
    Collider* collider = nullptr;
    size_t slot = 0;            // index in Impl::colliders
    BodyEntry* body = nullptr;  // the attached rigid body's entry, or null
    ColliderShape desc;         // what `shape` was sized from
    Vec3 scale{1.0f};
    std::unique_ptr<btConvexInternalShape> shape;
    std::unique_ptr<btCollisionObject> object;  // standalone colliders
    int child = -1;                             // index in the body's compound
    btTransform world = btTransform::getIdentity();
    btTransform local = btTransform::getIdentity();  // relative to the body
    bool trigger = false;                            // as built
    bool built = false;
    bool badPoseReported = false;

    bool standalone() const { return trigger || !body; }
};

struct BodyEntry {
    RigidBody* rb = nullptr;
    size_t slot = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;  // of the solid colliders; null while there are none
    btEmptyShape empty;
    std::vector<ColliderEntry*> children;  // in compound order
    btTransform pose = btTransform::getIdentity();
    btTransform inverse = btTransform::getIdentity();
    bool kinematic = false;  // as built
    bool inWorld = false;
    bool dirty = true;           // compound or kind to rebuild
    bool boundsChanged = false;  // a child moved or resized: local bounds and inertia
    float mass = -1.0f;          // as applied
    float reportedMass = 1.0f;   // the last bad mass reported, to report each one once
    bool badVelocityReported = false;
};

}  // namespace engine
