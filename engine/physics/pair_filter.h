#pragma once
// Which candidate pairs the broadphase lets through to the exact shape tests: the trigger
// rules of physics_world.h. Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

namespace engine {

class Collider;
struct BodyEntry;

// One side of a candidate pair, as the broadphase filter sees it.
struct Side {
    bool trigger;
    const BodyEntry* body;
    bool dynamic;
    bool collidable;
};

// Whether a pair can notify (a trigger on one side, a rigid body on one side) or is a solid
// contact that moves something; never two colliders of one rigid body.
bool PairPasses(const Side& a, const Side& b);

Side SideOf(const btBroadphaseProxy* proxy);

// Pairs that fail here never reach the exact shape tests.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return PairPasses(SideOf(p0), SideOf(p1));
    }
};

// Which collider a Bullet object and a child index stand for.
Collider* ColliderAt(const btCollisionObject* o, int index);

inline bool IsTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace engine
