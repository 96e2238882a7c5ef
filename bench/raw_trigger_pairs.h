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

}  // namespace bench
