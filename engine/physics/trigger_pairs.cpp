#include "engine/physics/trigger_pairs.h"

#include <algorithm>
#include <tuple>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"

namespace engine {

namespace {

bool KeyLess(uint64_t lo1, uint64_t hi1, uint64_t lo2, uint64_t hi2) { return std::tie(lo1, hi1) < std::tie(lo2, hi2); }

// Waiting for its destruction at the end of the frame: the component itself, or an object it
// is on or under.
bool IsDoomed(const Component& c) {
    if (c.isDestroyPending()) return true;
    for (const Object* o = &c.object(); o; o = o->parent())
        if (o->IsDestroyPending()) return true;
    return false;
}

}  // namespace

void TriggerPairs::Found(Collider& a, Collider& b) {
    if (a.id() < b.id())
        found_.push_back({a.id(), b.id(), &a, &b});
    else
        found_.push_back({b.id(), a.id(), &b, &a});
}

bool TriggerPairs::Current(const Handle<Collider>& c, uint32_t registration) {
    const Collider* p = c.get();
    return p && p->registration_ == registration;
}

void TriggerPairs::Deliver() {
    std::sort(found_.begin(), found_.end(),
              [](const Found_& x, const Found_& y) { return KeyLess(x.lo, x.hi, y.lo, y.hi); });
    found_.erase(std::unique(found_.begin(), found_.end(),
                             [](const Found_& x, const Found_& y) { return x.lo == y.lo && x.hi == y.hi; }),
                 found_.end());

    // Merge the last step's pairs with this step's overlaps, both sorted.
    next_.clear();
    exits_.clear();
    enters_.clear();
    stays_.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        const bool takeOld = j == found_.size() ||
                             (i < pairs_.size() && KeyLess(pairs_[i].lo, pairs_[i].hi, found_[j].lo, found_[j].hi));
        const bool takeNew = i == pairs_.size() ||
                             (j < found_.size() && KeyLess(found_[j].lo, found_[j].hi, pairs_[i].lo, pairs_[i].hi));
        if (takeOld) {
            Pair& p = pairs_[i++];
            exits_.push_back({Kind::Exit, p.a, p.b, p.ra, p.rb, p.lo, p.hi});
        } else if (takeNew) {
            const Found_& f = found_[j++];
            Pair p{f.lo, f.hi, Handle<Collider>(f.a), Handle<Collider>(f.b), f.a->registration_, f.b->registration_,
                   false};
            enters_.push_back({Kind::Enter, p.a, p.b, p.ra, p.rb, p.lo, p.hi});
            next_.push_back(std::move(p));
        } else {
            Pair& p = pairs_[i++];
            ++j;
            stays_.push_back({Kind::Stay, p.a, p.b, p.ra, p.rb, p.lo, p.hi});
            next_.push_back(std::move(p));
        }
    }
    pairs_.swap(next_);
    next_.clear();
    found_.clear();

    for (const Event& e : exits_) Dispatch(e);
    for (const Event& e : enters_) {
        // Marked before the callbacks run: a side that leaves during them owes the other an Exit.
        MarkEntered(e.lo, e.hi);
        Dispatch(e);
    }
    for (const Event& e : stays_) Dispatch(e);
    // Drop the handles now rather than holding them until the next step.
    exits_.clear();
    enters_.clear();
    stays_.clear();
}

void TriggerPairs::MarkEntered(uint64_t lo, uint64_t hi) {
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), std::make_pair(lo, hi),
        [](const Pair& p, const std::pair<uint64_t, uint64_t>& k) { return KeyLess(p.lo, p.hi, k.first, k.second); });
    if (it != pairs_.end() && it->lo == lo && it->hi == hi) it->entered = true;
}

void TriggerPairs::Remove(Collider& c, bool notify) {
    struct Owed {
        Handle<Collider> other;
        uint32_t registration;
    };
    std::vector<Owed> owed;
    const uint64_t id = c.id();
    auto keep = pairs_.begin();
    for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
        if (it->lo != id && it->hi != id) {
            if (keep != it) *keep = std::move(*it);
            ++keep;
            continue;
        }
        if (notify && it->entered) {
            if (it->lo == id)
                owed.push_back({it->b, it->rb});
            else
                owed.push_back({it->a, it->ra});
        }
    }
    pairs_.erase(keep, pairs_.end());

    // The pairs are gone before any callback runs, so callbacks that remove more colliders
    // find a consistent list.
    for (const Owed& o : owed)
        if (Current(o.other, o.registration)) SendSide(Kind::Exit, *o.other, o.registration, c, 0);
}

void TriggerPairs::Clear() {
    pairs_.clear();
    next_.clear();
    found_.clear();
}

void TriggerPairs::Dispatch(const Event& e) {
    if (!Current(e.a, e.ra) || !Current(e.b, e.rb)) return;
    SendSide(e.kind, *e.a, e.ra, *e.b, e.rb);
    if (!Current(e.a, e.ra) || !Current(e.b, e.rb)) return;
    SendSide(e.kind, *e.b, e.rb, *e.a, e.ra);
}

void TriggerPairs::SendSide(Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro) {
    Object& own = self.object();
    SendTo(own, kind, self, rs, other, ro);
    if (self.registration_ != rs) return;
    if (RigidBody* body = self.attachedRigidbody(); body && &body->object() != &own)
        SendTo(body->object(), kind, self, rs, other, ro);
}

// `other` may be a collider that is leaving (registration 0 is passed for it then): it is
// only handed over, never tested for being in the world.
void TriggerPairs::SendTo(Object& o, Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro) {
    const size_t count = o.components().size();  // components added by the callbacks wait
    for (size_t k = 0; k < count && k < o.components().size(); ++k) {
        if (self.registration_ != rs) return;
        if (ro != 0 && other.registration_ != ro) return;
        Component* c = o.components()[k].get();
        if (!c->isActiveAndEnabled() || IsDoomed(*c)) continue;
        switch (kind) {
            case Kind::Enter: c->OnTriggerEnter(other); break;
            case Kind::Stay: c->OnTriggerStay(other); break;
            case Kind::Exit: c->OnTriggerExit(other); break;
        }
    }
}

}  // namespace engine
