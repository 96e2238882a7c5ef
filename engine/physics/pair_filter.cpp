/*
 * Decides which broadphase pairs go on to an exact test and leads from Bullet objects back to
 * engine entries. The user index says whether the user pointer holds a body's entry or a
 * collider's, so Build and RebuildBody must set the two together.
 */
#include "engine/physics/pair_filter.h"

#include "engine/physics/physics_entries.h"

namespace engine {

bool PairPasses(const Side& a, const Side& b) {
    if (!a.collidable || !b.collidable) return false;
    if (a.body && a.body == b.body) return false;         // one rigid body never pairs with itself
    if (a.trigger || b.trigger) return a.body || b.body;  // can notify
    return a.dynamic || b.dynamic;                        // solid contact that moves something
}

Side SideOf(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (o->getUserIndex() == kBodyProxy) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        // Triggers never enter a body's compound, so the body's own object is no trigger; without
        // children it has only an empty shape and cannot collide.
        return {false, b, !b->kinematic, !b->children.empty()};
    }
    const auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
    return {c->trigger, c->body, false, true};
}

Collider* ColliderAt(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kBodyProxy) {
        const auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
        // For a body the index is a compound child, in the same order as children.
        if (index < 0 || index >= static_cast<int>(b->children.size())) return nullptr;
        return b->children[index]->collider;
    }
    return static_cast<const ColliderEntry*>(o->getUserPointer())->collider;
}

}  // namespace engine
