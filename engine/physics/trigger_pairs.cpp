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
        if (i < pairs_.size() && pairs_[i].gone) {  // its Exit was owed when its side left
            ++i;
            continue;
        }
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
    // The same pairs as the last step keep their places, and the index by `hi` with them.
    const bool changed = !enters_.empty() || !exits_.empty() || gone_ > 0;
    pairs_.swap(next_);
    next_.clear();
    found_.clear();
    gone_ = 0;
    if (changed) IndexByHi();

    Sending sending(*this);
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

void TriggerPairs::IndexByHi() {
    byHi_.resize(pairs_.size());
    for (size_t k = 0; k < pairs_.size(); ++k) byHi_[k] = static_cast<uint32_t>(k);
    std::sort(byHi_.begin(), byHi_.end(), [&](uint32_t x, uint32_t y) {
        return KeyLess(pairs_[x].hi, pairs_[x].lo, pairs_[y].hi, pairs_[y].lo);
    });
}

void TriggerPairs::Remove(Collider& c, bool notify) {
    struct Owed {
        uint64_t otherId;
        Handle<Collider> other;
        uint32_t registration;
    };
    std::vector<Owed> owed;
    const uint64_t id = c.id();
    auto leave = [&](Pair& p) {
        if (p.gone) return;
        p.gone = true;
        ++gone_;
        if (!notify || !p.entered) return;
        if (p.lo == id)
            owed.push_back({p.hi, p.b, p.rb});
        else
            owed.push_back({p.lo, p.a, p.ra});
    };
    // Where it is `lo`.
    for (auto it = std::lower_bound(pairs_.begin(), pairs_.end(), id,
                                    [](const Pair& p, uint64_t key) { return p.lo < key; });
         it != pairs_.end() && it->lo == id; ++it)
        leave(*it);
    // Where it is `hi`.
    for (auto it = std::lower_bound(byHi_.begin(), byHi_.end(), id,
                                    [&](uint32_t k, uint64_t key) { return pairs_[k].hi < key; });
         it != byHi_.end() && pairs_[*it].hi == id; ++it)
        leave(pairs_[*it]);
    // The other sides hear in the order of their ids, as they did from a walk of the pairs.
    std::sort(owed.begin(), owed.end(), [](const Owed& x, const Owed& y) { return x.otherId < y.otherId; });

    // The pairs are gone before any callback runs, so callbacks that remove more colliders
    // find a consistent list.
    Sending sending(*this);
    for (const Owed& o : owed)
        if (Current(o.other, o.registration)) SendSide(Kind::Exit, *o.other, o.registration, c, 0);
}

void TriggerPairs::Clear() {
    pairs_.clear();
    byHi_.clear();
    gone_ = 0;
    next_.clear();
    found_.clear();
}

TriggerPairs::Sending::~Sending() {
    if (--t_.sending_ == 0)
        for (auto& l : t_.listeners_) l.clear();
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
    const Component::TriggerStep step = kind == Kind::Enter  ? Component::kTriggerEnter
                                        : kind == Kind::Stay ? Component::kTriggerStay
                                                             : Component::kTriggerExit;
    // References into the map stay valid when callbacks add other objects to it.
    Listeners& l = listeners_[static_cast<int>(kind)][&o];
    if (l.holes > 0 && l.walks == 0) {
        l.list.erase(std::remove(l.list.begin(), l.list.end(), nullptr), l.list.end());
        l.holes = 0;
    }
    const auto& components = o.components();
    for (; l.scanned < components.size(); ++l.scanned)
        if (components[l.scanned]->hasTriggerStep(step)) l.list.push_back(components[l.scanned].get());
    const size_t count = l.list.size();  // components added by the callbacks wait
    ++l.walks;
    for (size_t k = 0; k < count; ++k) {
        if (self.registration_ != rs) break;
        if (ro != 0 && other.registration_ != ro) break;
        Component* c = l.list[k];
        if (!c || !c->isActiveAndEnabled() || IsDoomed(*c)) continue;
        switch (kind) {
            case Kind::Enter: c->OnTriggerEnter(other); break;
            case Kind::Stay: c->OnTriggerStay(other); break;
            case Kind::Exit: c->OnTriggerExit(other); break;
        }
        if (!c->hasTriggerStep(step) && l.list[k] == c) {
            l.list[k] = nullptr;
            ++l.holes;
        }
    }
    --l.walks;
}

}  // namespace engine
