#pragma once
// The physics world's state beside Bullet's. Internal to engine/physics.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/pair_filter.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/trigger_pairs.h"

namespace engine {

// Bullet's pools of contact manifolds and collision algorithms are written through when made
// (4096 of each by default, 4.4 MB); a game keeps a handful of contacts at once, and Bullet
// takes any beyond its pools from the heap.
inline btDefaultCollisionConstructionInfo SmallBulletPools() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 128;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
    return info;
}

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{SmallBulletPools()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;

    Vec3 gravity = kDefaultGravity;
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    bool resolveBodies = false;  // a body came or went: colliders may belong elsewhere now
    uint32_t nextRegistration = 1;
    int64_t steps = 0;
    TriggerPairs triggers;
    std::vector<ColliderEntry*> freeTriggers;  // out of Bullet's broadphase (physics_entries.h)
    std::vector<ColliderEntry*> bodyTriggers;  // standalone triggers of rigid bodies
    size_t candidatePairs = 0;                 // of all free triggers
    struct BodySide {
        btCollisionObject* object;
        btVector3 min, max;
    };
    std::vector<BodySide> bodySides;  // storage reused by each step

    Impl();
    ~Impl();

    // ---- colliders (physics_world.cpp) ----
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c, bool notify);
    BodyEntry* BodyOf(const Collider& c) const;
    void AddBody(RigidBody& rb);
    void RemoveBody(RigidBody& rb);

    // ---- Bullet objects and the step's sync (physics_sync.cpp) ----
    void Build(ColliderEntry& e);
    void Unbuild(ColliderEntry& e);
    void RemoveBodyObject(BodyEntry& b);
    void RebuildBody(BodyEntry& b);
    float MassOf(BodyEntry& b);
    void ApplyMass(BodyEntry& b);
    // Brings every Bullet object up to date with the components: what they are, their shapes
    // and their poses. With dt > 0, also hands dynamic bodies their velocities and forces.
    void Sync(float dt);
    void SyncCollider(ColliderEntry& e);
    void HandOver(BodyEntry& b, float dt);
    void WriteBack();

    // ---- trigger pairs and the step (physics_world.cpp) ----
    // Contact points of the last step are recomputed from scratch for trigger pairs: Bullet
    // keeps old points for a while when shapes slide apart, which would delay the Exit.
    void ForgetTriggerContacts();
    // Exact tests of free triggers against the colliders of rigid bodies whose bounds they
    // overlap, at the poses of the sync; their contacts join Bullet's for CollectTriggerPairs.
    void TestFreeTriggers();
    void UpdateBounds(ColliderEntry& e);
    void DropCandidates(ColliderEntry& e);
    void DropCandidatesWith(const btCollisionObject* other);
    void CollectTriggerPairs();
    void Step(float dt);
};

}  // namespace engine
