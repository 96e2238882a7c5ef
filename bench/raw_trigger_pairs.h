#pragma once
// The trigger bookkeeping the engine does, done on a bare Bullet world, so that benchmarks
// comparing the engine with Bullet used directly do the same work on both sides.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace bench {

using Pair = std::pair<const void*, const void*>;

// Contact points from the last step are dropped, so that a pair counts only while it touches now.
inline void ClearManifolds(btCollisionDispatcher& dispatcher) {
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) dispatcher.getManifoldByIndexInternal(i)->clearManifold();
}

// The pairs in contact after a step, sorted and without repeats.
inline void TouchingPairs(btCollisionDispatcher& dispatcher, std::vector<Pair>& found) {
    found.clear();
    for (int i = 0, n = dispatcher.getNumManifolds(); i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        for (int k = 0; k < m->getNumContacts(); ++k)
            if (m->getContactPoint(k).getDistance() <= 0) {
                found.emplace_back(std::min<const void*>(m->getBody0(), m->getBody1()),
                                   std::max<const void*>(m->getBody0(), m->getBody1()));
                break;
            }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
}

// The game's fixed physics step, and a frame's share of them: `step` runs once for every step
// that falls due in a frame of `dt` seconds, as the engine's loop takes them.
inline constexpr float kPhysicsStep = 0.02f;
template <class Step>
void StepsDue(double& accumulator, float dt, Step&& step) {
    accumulator += dt;
    while (accumulator + 1e-9 >= kPhysicsStep) {
        accumulator -= kPhysicsStep;
        step();
    }
}

// One fixed step of a bare world, and the pairs in contact after it.
inline void StepAndFindTouching(btDiscreteDynamicsWorld& world, btCollisionDispatcher& dispatcher,
                                std::vector<Pair>& found) {
    ClearManifolds(dispatcher);
    world.stepSimulation(kPhysicsStep, 0, kPhysicsStep);
    TouchingPairs(dispatcher, found);
}

}  // namespace bench
