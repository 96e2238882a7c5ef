#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/trigger_pairs.h"

namespace engine {

namespace {

// What a Bullet object's user pointer points at.
enum ProxyKind : int { kColliderProxy = 1, kBodyProxy = 2 };

constexpr float kMinExtent = 1e-4f;      // Bullet misbehaves on degenerate shapes
constexpr float kDefaultMargin = 0.04f;  // Bullet's usual margin; smaller for small boxes
constexpr float kMinMass = 1e-7f;
constexpr float kMaxRayDistance = 1e6f;  // longer rays lose all precision in single floats

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
btQuaternion ToBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
Quat FromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool LayerIn(int layer, uint32_t mask) { return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0; }

struct Pose {
    Vec3 position;
    Quat rotation;
    Vec3 scale;
};

// World position, rotation and lossy scale in one walk up the parent chain, which is what a
// step needs for every collider. The scale is the product of the local scales.
Pose WorldPose(const Transform& t) {
    Pose p{t.localPosition, t.localRotation, t.localScale};
    for (const Transform* a = t.parent(); a; a = a->parent()) {
        p.position = a->localPosition + a->localRotation * (a->localScale * p.position);
        p.rotation = a->localRotation * p.rotation;
        p.scale = a->localScale * p.scale;
    }
    p.rotation = glm::normalize(p.rotation);
    return p;
}

// Any infinity or NaN among the values makes the sum's difference with itself non-zero.
bool Finite(const Pose& p) {
    const float sum = p.position.x + p.position.y + p.position.z + p.rotation.x + p.rotation.y + p.rotation.z +
                      p.rotation.w + p.scale.x + p.scale.y + p.scale.z;
    return sum - sum == 0.0f;
}

float Extent(float v) { return std::max(std::fabs(v), kMinExtent); }
int Axis(int direction) { return direction >= 0 && direction <= 2 ? direction : 1; }

std::vector<Collider*>& EnabledColliders() {
    static std::vector<Collider*> list;
    return list;
}
std::vector<RigidBody*>& EnabledBodies() {
    static std::vector<RigidBody*> list;
    return list;
}
PhysicsWorld*& CurrentWorld() {
    static PhysicsWorld* world = nullptr;
    return world;
}

template <class T>
void AddTo(std::vector<T*>& list, T& item, size_t& index) {
    index = list.size();
    list.push_back(&item);
}
// Swap-removes; `indexOf` reaches the index member of the item moved into the hole.
template <class T, class F>
void RemoveFrom(std::vector<T*>& list, size_t& index, F indexOf) {
    const size_t i = index;
    list[i] = list.back();
    indexOf(*list[i]) = i;
    list.pop_back();
    index = static_cast<size_t>(-1);
}

std::string PathOf(const Component& c) {
    std::string s(1, '\'');
    s += c.object().Path();
    s += '\'';
    return s;
}

std::string Number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

}  // namespace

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

namespace {

// One side of a candidate pair, as the broadphase filter sees it.
struct Side {
    bool trigger;
    const BodyEntry* body;
    bool dynamic;
    bool collidable;
};

Side SideOf(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kBodyProxy) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        return {false, b, !b->kinematic, !b->children.empty()};
    }
    const auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
    return {c->trigger, c->body, false, true};
}

// The trigger rules of physics_world.h, as a broadphase filter: pairs that fail here never
// reach the exact shape tests.
struct PairFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const Side a = SideOf(p0), b = SideOf(p1);
        if (!a.collidable || !b.collidable) return false;
        if (a.body && a.body == b.body) return false;         // one rigid body never pairs with itself
        if (a.trigger || b.trigger) return a.body || b.body;  // can notify
        return a.dynamic || b.dynamic;                        // solid contact that moves something
    }
};

// Which collider a Bullet object and a child index stand for.
Collider* ColliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kBodyProxy) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        if (index < 0 || index >= static_cast<int>(b->children.size())) return nullptr;
        return b->children[index]->collider;
    }
    return static_cast<const ColliderEntry*>(o->getUserPointer())->collider;
}

bool IsTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

std::unique_ptr<btConvexInternalShape> MakeShape(const ColliderShape& d) {
    switch (d.kind) {
        case ColliderShape::Kind::Box: return std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        case ColliderShape::Kind::Sphere: return std::make_unique<btSphereShape>(0.5f);
        case ColliderShape::Kind::Capsule:
            switch (Axis(d.direction)) {
                case 0: return std::make_unique<btCapsuleShapeX>(0.5f, 1.0f);
                case 2: return std::make_unique<btCapsuleShapeZ>(0.5f, 1.0f);
                default: return std::make_unique<btCapsuleShape>(0.5f, 1.0f);
            }
    }
    return nullptr;
}

// Sizes a shape made by MakeShape for `d` under `scale` (absolute values), in place, so that a
// scale animated every frame costs no allocation.
void SizeShape(btConvexInternalShape& shape, const ColliderShape& d, const Vec3& scale) {
    switch (d.kind) {
        case ColliderShape::Kind::Box: {
            const btVector3 half(Extent(d.size.x * scale.x) * 0.5f, Extent(d.size.y * scale.y) * 0.5f,
                                 Extent(d.size.z * scale.z) * 0.5f);
            const float margin = std::min(kDefaultMargin, 0.2f * std::min({half.x(), half.y(), half.z()}));
            shape.setMargin(margin);
            shape.setImplicitShapeDimensions(half - btVector3(margin, margin, margin));
            break;
        }
        case ColliderShape::Kind::Sphere: {
            const float s = std::max({scale.x, scale.y, scale.z});
            static_cast<btSphereShape&>(shape).setUnscaledRadius(Extent(d.radius * s));
            break;
        }
        case ColliderShape::Kind::Capsule: {
            const int axis = Axis(d.direction);
            const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
            const float radius = Extent(d.radius * across);
            const float halfHeight = std::max(0.0f, std::fabs(d.height * scale[axis]) - 2.0f * radius) * 0.5f;
            btVector3 dims(radius, radius, radius);
            dims[axis] = halfHeight;
            shape.setImplicitShapeDimensions(dims);
            // A capsule's margin is its radius; the capsule itself refuses margin changes.
            shape.btConvexInternalShape::setMargin(radius);
            break;
        }
    }
}

// Collects every hit of a ray, each mapped to its collider.
struct RayCollector final : btCollisionWorld::RayResultCallback {
    uint32_t mask = kAllLayers;
    bool triggers = true;
    Vec3 from{0.0f}, direction{0.0f};
    float length = 0;
    std::vector<RaycastHit>* hits = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o->getUserIndex() == kBodyProxy) return true;  // its children are checked one by one
        const auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
        if (c->trigger && !triggers) return false;
        return LayerIn(c->collider->object().layer, mask);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const btCollisionObject* o = r.m_collisionObject;
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = ColliderAt(o, index);
        if (!c || !LayerIn(c->object().layer, mask)) return m_closestHitFraction;
        const btVector3 n =
            normalInWorldSpace ? r.m_hitNormalLocal : o->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = c;
        h.distance = r.m_hitFraction * length;
        h.point = from + direction * h.distance;
        h.normal = n.length2() > 0 ? FromBt(n.normalized()) : Vec3(0.0f);
        hits->push_back(h);
        return m_closestHitFraction;  // unchanged: every hit along the whole ray
    }
};

}  // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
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

    Impl() {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
    }

    ~Impl() {
        // Bullet's world touches its objects as it goes: take them out first.
        triggers.Clear();
        for (auto& b : bodies) RemoveBodyObject(*b);
        for (auto& c : colliders)
            if (c->object && c->built) world.removeCollisionObject(c->object.get());
    }

    // ---- colliders ----

    void AddCollider(Collider& c) {
        auto e = std::make_unique<ColliderEntry>();
        e->collider = &c;
        e->slot = colliders.size();
        c.entry_ = e.get();
        c.registration_ = nextRegistration++;
        if (nextRegistration == 0) nextRegistration = 1;
        e->body = BodyOf(c);
        colliders.push_back(std::move(e));
    }

    void RemoveCollider(Collider& c, bool notify) {
        ColliderEntry* e = c.entry_;
        Unbuild(*e);
        c.entry_ = nullptr;
        c.registration_ = 0;
        const size_t slot = e->slot;
        colliders[slot] = std::move(colliders.back());
        colliders[slot]->slot = slot;
        colliders.pop_back();  // frees e
        triggers.Remove(c, notify);
    }

    BodyEntry* BodyOf(const Collider& c) const {
        RigidBody* rb = c.attachedRigidbody();
        return rb ? rb->entry_ : nullptr;
    }

    void Build(ColliderEntry& e) {
        if (e.standalone()) {
            e.object = std::make_unique<btCollisionObject>();
            e.object->setCollisionShape(e.shape.get());
            e.object->setUserIndex(kColliderProxy);
            e.object->setUserPointer(&e);
            e.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                                        (e.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
            e.object->forceActivationState(DISABLE_DEACTIVATION);
            e.object->setWorldTransform(e.world);
            world.addCollisionObject(e.object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        } else {
            e.body->children.push_back(&e);
            e.body->dirty = true;
        }
        e.built = true;
    }

    void Unbuild(ColliderEntry& e) {
        if (!e.built) return;
        e.built = false;
        if (e.object) {
            world.removeCollisionObject(e.object.get());
            e.object.reset();
        } else if (e.body) {
            auto& ch = e.body->children;
            ch.erase(std::find(ch.begin(), ch.end(), &e));
            e.child = -1;
            // At once: the compound must not keep a shape that may go away with the entry.
            RebuildBody(*e.body);
        }
    }

    // ---- bodies ----

    void AddBody(RigidBody& rb) {
        auto b = std::make_unique<BodyEntry>();
        b->rb = &rb;
        b->slot = bodies.size();
        rb.entry_ = b.get();
        bodies.push_back(std::move(b));
        resolveBodies = true;
    }

    void RemoveBody(RigidBody& rb) {
        BodyEntry* b = rb.entry_;
        for (auto& c : colliders) {
            if (c->body != b) continue;
            if (c->built && !c->standalone())
                c->built = false, c->child = -1;  // goes with the body
            else
                Unbuild(*c);
            c->body = nullptr;  // built again on its own (or under another body) at the next sync
        }
        b->children.clear();
        RemoveBodyObject(*b);
        rb.entry_ = nullptr;
        const size_t slot = b->slot;
        bodies[slot] = std::move(bodies.back());
        bodies[slot]->slot = slot;
        bodies.pop_back();
        resolveBodies = true;
    }

    void RemoveBodyObject(BodyEntry& b) {
        if (b.inWorld) world.removeRigidBody(b.body.get());
        b.inWorld = false;
    }

    void RebuildBody(BodyEntry& b) {
        RemoveBodyObject(b);
        std::unique_ptr<btCompoundShape> compound;
        if (!b.children.empty()) {
            compound = std::make_unique<btCompoundShape>();
            for (size_t i = 0; i < b.children.size(); ++i) {
                b.children[i]->child = static_cast<int>(i);
                compound->addChildShape(b.children[i]->local, b.children[i]->shape.get());
            }
        }
        if (!b.body) {
            btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &b.empty);
            b.body = std::make_unique<btRigidBody>(info);
            b.body->setUserIndex(kBodyProxy);
            b.body->setUserPointer(&b);
            b.body->setWorldTransform(b.pose);
            b.body->setInterpolationWorldTransform(b.pose);
        }
        b.body->setCollisionShape(compound ? static_cast<btCollisionShape*>(compound.get()) : &b.empty);
        b.compound = std::move(compound);  // the old one is no longer referenced
        b.kinematic = b.rb->isKinematic;
        int flags = b.body->getCollisionFlags() &
                    ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.body->setCollisionFlags(flags);
        b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);  // gravity is set per body, per step
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        ApplyMass(b);
        world.addRigidBody(b.body.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
        b.dirty = false;
        b.boundsChanged = false;
    }

    float MassOf(BodyEntry& b) {
        const float m = b.rb->mass;
        if (m > 0 && std::isfinite(m)) return m;
        if (!(m == b.reportedMass) && !(std::isnan(m) && std::isnan(b.reportedMass))) {
            b.reportedMass = m;
            Log::Error("RigidBody on " + PathOf(*b.rb) + ": mass must be greater than 0, got " + Number(m) +
                       "; using 1e-07");
        }
        return kMinMass;
    }

    void ApplyMass(BodyEntry& b) {
        if (b.kinematic) {
            b.body->setMassProps(0, btVector3(0, 0, 0));
            b.mass = 0;
        } else {
            const float m = MassOf(b);
            btVector3 inertia(0, 0, 0);
            if (b.compound) {
                b.compound->recalculateLocalAabb();
                b.compound->calculateLocalInertia(m, inertia);
            }
            b.body->setMassProps(m, inertia);
            b.mass = m;
        }
        b.body->updateInertiaTensor();
    }

    // ---- the step ----

    // Brings every Bullet object up to date with the components: what they are, their shapes
    // and their poses. With dt > 0, also hands dynamic bodies their velocities and forces.
    void Sync(float dt) {
        if (resolveBodies) {
            resolveBodies = false;
            for (auto& c : colliders) {
                BodyEntry* b = BodyOf(*c->collider);
                if (b == c->body) continue;
                Unbuild(*c);
                c->body = b;
            }
        }

        for (auto& b : bodies) {
            const Pose p = WorldPose(b->rb->transform());
            if (!Finite(p)) continue;
            b->pose = btTransform(ToBt(p.rotation), ToBt(p.position));
            b->inverse = b->pose.inverse();
            if (b->rb->isKinematic != b->kinematic) b->dirty = true;
            if (!b->body) continue;  // made with its compound below, at this pose
            // Kinematic bodies keep their last pose as the interpolation pose: Bullet derives
            // their velocity from the difference.
            b->body->setWorldTransform(b->pose);
            if (!b->kinematic) b->body->setInterpolationWorldTransform(b->pose);
        }

        for (auto& c : colliders) SyncCollider(*c);

        for (auto& b : bodies) {
            if (b->dirty || !b->body)
                RebuildBody(*b);
            else if (b->boundsChanged || (!b->kinematic && b->rb->mass != b->mass))
                ApplyMass(*b);
            b->boundsChanged = false;
            if (dt > 0) HandOver(*b, dt);
        }
    }

    void SyncCollider(ColliderEntry& e) {
        Collider& c = *e.collider;
        const Pose p = WorldPose(c.transform());
        if (!Finite(p)) {
            if (!e.badPoseReported)
                Log::Error(std::string("Physics: collider on ") + PathOf(c) +
                           " has a non-finite transform; it keeps its last pose");
            e.badPoseReported = true;
            return;
        }
        e.badPoseReported = false;
        const ColliderShape d = c.shape();
        const Vec3 scale = glm::abs(p.scale);
        const bool newShape = !e.shape || d.kind != e.desc.kind ||
                              (d.kind == ColliderShape::Kind::Capsule && Axis(d.direction) != Axis(e.desc.direction));
        if (e.built && (newShape || c.isTrigger != e.trigger)) Unbuild(e);
        e.trigger = c.isTrigger;
        if (newShape) e.shape = MakeShape(d);
        if (newShape || d != e.desc || scale != e.scale) {
            SizeShape(*e.shape, d, scale);
            e.desc = d;
            e.scale = scale;
            if (e.built && !e.standalone()) e.body->boundsChanged = true;
        }

        const Vec3 centre = c.center == Vec3(0.0f) ? p.position : p.position + p.rotation * (c.center * p.scale);
        e.world = btTransform(ToBt(p.rotation), ToBt(centre));
        if (e.standalone()) {
            if (e.built) e.object->setWorldTransform(e.world);
        } else {
            const btTransform local = e.body->inverse * e.world;
            if (e.built && !e.body->dirty && !(local == e.local)) {
                e.body->compound->updateChildTransform(e.child, local, false);
                e.body->boundsChanged = true;
            }
            e.local = local;
        }
        if (!e.built) Build(e);
    }

    void HandOver(BodyEntry& b, float dt) {
        RigidBody& rb = *b.rb;
        if (b.kinematic) {
            rb.pendingForce_ = rb.pendingAcceleration_ = rb.pendingImpulse_ = rb.pendingVelocityChange_ = Vec3(0.0f);
            return;
        }
        if (!Finite(rb.velocity) || !Finite(rb.angularVelocity)) {
            if (!b.badVelocityReported) Log::Error("RigidBody on " + PathOf(rb) + ": velocity is not finite; using 0");
            b.badVelocityReported = true;
            rb.velocity = rb.angularVelocity = Vec3(0.0f);
        }
        const float m = b.mass;
        Vec3 v = rb.velocity + rb.pendingImpulse_ / m + rb.pendingVelocityChange_ +
                 (rb.pendingForce_ / m + rb.pendingAcceleration_) * dt;
        Vec3 w = rb.angularVelocity;
        if (rb.drag > 0) v *= std::max(0.0f, 1.0f - rb.drag * dt);
        if (rb.angularDrag > 0) w *= std::max(0.0f, 1.0f - rb.angularDrag * dt);
        rb.pendingForce_ = rb.pendingAcceleration_ = rb.pendingImpulse_ = rb.pendingVelocityChange_ = Vec3(0.0f);
        b.body->setLinearVelocity(ToBt(v));
        b.body->setAngularVelocity(ToBt(w));
        b.body->setGravity(rb.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
    }

    void WriteBack() {
        for (auto& b : bodies) {
            if (!b->body) continue;
            RigidBody& rb = *b->rb;
            rb.velocity = FromBt(b->body->getLinearVelocity());
            rb.angularVelocity = FromBt(b->body->getAngularVelocity());
            if (b->kinematic) continue;
            const btTransform& t = b->body->getWorldTransform();
            rb.transform().SetPosition(FromBt(t.getOrigin()));
            rb.transform().SetRotation(FromBt(t.getRotation()));
        }
    }

    // Contact points of the last step are recomputed from scratch for trigger pairs: Bullet
    // keeps old points for a while when shapes slide apart, which would delay the Exit.
    void ForgetTriggerContacts() {
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (IsTriggerObject(m->getBody0()) || IsTriggerObject(m->getBody1())) m->clearManifold();
        }
    }

    void CollectTriggerPairs() {
        triggers.BeginStep();
        for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const btCollisionObject* o0 = m->getBody0();
            const btCollisionObject* o1 = m->getBody1();
            if (!IsTriggerObject(o0) && !IsTriggerObject(o1)) continue;
            const bool compound = o0->getUserIndex() == kBodyProxy || o1->getUserIndex() == kBodyProxy;
            for (int k = 0, pts = m->getNumContacts(); k < pts; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > 0) continue;  // near, not touching
                Collider* a = ColliderAt(o0, pt.m_index0);
                Collider* b = ColliderAt(o1, pt.m_index1);
                if (a && b && a != b) triggers.Found(*a, *b);
                if (!compound) break;  // one point names the pair
            }
        }
        triggers.Deliver();
    }

    void Step(float dt) {
        Sync(dt);
        ForgetTriggerContacts();
        world.stepSimulation(dt, 0, dt);
        ++steps;
        WriteBack();
        CollectTriggerPairs();
    }
};

// ---- PhysicsWorld ----

PhysicsWorld::PhysicsWorld() : PhysicsWorld(Engine::Current()) {}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>()) { Attach(engine); }

void PhysicsWorld::Attach(Engine& engine) {
    if (CurrentWorld()) {
        Log::Error("PhysicsWorld: there is a physics world already; this one is not used");
        return;
    }
    CurrentWorld() = this;
    engine_ = &engine;
    engine.AddService(this);
    for (Collider* c : EnabledColliders()) impl_->AddCollider(*c);
    for (RigidBody* b : EnabledBodies()) impl_->AddBody(*b);
}

PhysicsWorld::~PhysicsWorld() {
    if (CurrentWorld() != this) return;
    // A world that outlives its engine must not reach into it.
    if (Engine::CurrentOrNull() == engine_) engine_->RemoveService(this);
    for (auto& c : impl_->colliders) {
        c->collider->entry_ = nullptr;
        c->collider->registration_ = 0;
    }
    for (auto& b : impl_->bodies) b->rb->entry_ = nullptr;
    impl_.reset();
    CurrentWorld() = nullptr;
}

PhysicsWorld* PhysicsWorld::Current() { return CurrentWorld(); }

void PhysicsWorld::SetGravity(const Vec3& g) {
    if (!Finite(g)) {
        Log::Error("Physics.SetGravity: gravity must be finite");
        return;
    }
    impl_->gravity = g;
    impl_->world.setGravity(ToBt(g));
}

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::OnFixedStep(float dt) {
    if (CurrentWorld() != this || !(dt > 0) || !std::isfinite(dt)) return;
    impl_->Step(dt);
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                                 uint32_t layerMask, bool includeTriggers) {
    std::vector<RaycastHit> hits;
    RaycastAll(origin, direction, maxDistance, layerMask, includeTriggers, hits);
    return hits;
}

void PhysicsWorld::RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                              bool includeTriggers, std::vector<RaycastHit>& hits) {
    hits.clear();
    const float len = glm::length(direction);
    if (!Finite(origin) || !Finite(direction) || !(len > 0) || !std::isfinite(len)) {
        Log::Error("Physics.RaycastAll: origin and direction must be finite and the direction not zero");
        return;
    }
    if (!(maxDistance > 0) || CurrentWorld() != this) return;
    impl_->Sync(0);
    impl_->world.updateAabbs();

    RayCollector cb;
    cb.mask = layerMask;
    cb.triggers = includeTriggers;
    cb.from = origin;
    cb.direction = direction / len;
    cb.length = std::min(maxDistance, kMaxRayDistance);
    cb.hits = &hits;
    impl_->world.rayTest(ToBt(origin), ToBt(origin + cb.direction * cb.length), cb);
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->id() < b.collider->id();
    });
}

int64_t PhysicsWorld::stepCount() const { return impl_->steps; }
size_t PhysicsWorld::colliderCount() const { return CurrentWorld() == this ? impl_->colliders.size() : 0; }
size_t PhysicsWorld::broadphasePairCount() const {
    return static_cast<size_t>(impl_->broadphase.getOverlappingPairCache()->getNumOverlappingPairs());
}
size_t PhysicsWorld::triggerPairCount() const { return impl_->triggers.size(); }

// ---- registration, called by the components ----

void PhysicsWorld::ColliderEnabled(Collider& c) {
    if (c.enabledIndex_ != static_cast<size_t>(-1)) return;
    AddTo(EnabledColliders(), c, c.enabledIndex_);
    if (PhysicsWorld* w = CurrentWorld()) w->impl_->AddCollider(c);
}

void PhysicsWorld::ColliderDisabled(Collider& c, bool notify) {
    if (c.enabledIndex_ == static_cast<size_t>(-1)) return;
    RemoveFrom(EnabledColliders(), c.enabledIndex_, [](Collider& x) -> size_t& { return x.enabledIndex_; });
    if (c.entry_)
        if (PhysicsWorld* w = CurrentWorld()) w->impl_->RemoveCollider(c, notify);
}

void PhysicsWorld::BodyEnabled(RigidBody& b) {
    if (b.enabledIndex_ != static_cast<size_t>(-1)) return;
    AddTo(EnabledBodies(), b, b.enabledIndex_);
    if (PhysicsWorld* w = CurrentWorld()) w->impl_->AddBody(b);
}

void PhysicsWorld::BodyDisabled(RigidBody& b) {
    if (b.enabledIndex_ == static_cast<size_t>(-1)) return;
    RemoveFrom(EnabledBodies(), b.enabledIndex_, [](RigidBody& x) -> size_t& { return x.enabledIndex_; });
    if (b.entry_)
        if (PhysicsWorld* w = CurrentWorld()) w->impl_->RemoveBody(b);
}

// ---- shortcuts ----

namespace Physics {

Vec3 gravity() {
    PhysicsWorld* w = PhysicsWorld::Current();
    return w ? w->gravity() : kDefaultGravity;
}

void SetGravity(const Vec3& g) {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        w->SetGravity(g);
    else
        Log::Error("Physics.SetGravity: there is no physics world");
}

std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                                   bool includeTriggers) {
    if (PhysicsWorld* w = PhysicsWorld::Current())
        return w->RaycastAll(origin, direction, maxDistance, layerMask, includeTriggers);
    Log::Error("Physics.RaycastAll: there is no physics world");
    return {};
}

}  // namespace Physics

}  // namespace engine
