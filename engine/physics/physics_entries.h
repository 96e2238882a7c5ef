#pragma once
// What the physics world keeps for each collider and rigid body beside its Bullet objects.
// Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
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
//
// A trigger without a rigid body ("free") can only pair with colliders of rigid bodies, of
// which there are few, while there may be hundreds of free triggers moving with the track. So
// it stays out of Bullet's broadphase, whose tree would be refitted for each of them every
// step: after each sync the world tests its bounds against those few bodies' bounds and hands
// only the overlapping pairs to Bullet's exact tests.
struct ColliderEntry {
    // A body-side object whose bounds overlap a free trigger's, with Bullet's exact test for it.
    struct Candidate {
        btCollisionObject* other;
        btCollisionAlgorithm* algorithm;
        int64_t seen;  // the step that last found the bounds overlapping
    };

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
    uint64_t poseVersion = 0;    // the world pose version of the transform last synced
    uint64_t linearVersion = 0;  // and the version of its rotation and scale
    Vec3 center{0.0f};           // as last synced
    Vec3 centreOffset{0.0f};     // world offset of `center` from the object's origin, as last synced
    bool free = false;         // built as a free trigger
    size_t freeSlot = 0;       // index in Impl::freeTriggers
    btVector3 boundsMin{0, 0, 0}, boundsMax{0, 0, 0};  // free triggers: world bounds as last synced
    btVector3 boundsHalf{0, 0, 0};                      // half their size
    std::vector<Candidate> candidates;                  // free triggers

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
