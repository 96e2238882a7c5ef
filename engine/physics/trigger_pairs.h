#pragma once
// The trigger pairs of a physics world: which notifying pairs overlap, and the Enter, Stay and
// Exit notifications when that changes (rules in physics_world.h). It knows nothing of the
// simulation: after each step the world reports the pairs that overlap, then asks for delivery.
// Internal to engine/physics.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

class Collider;
class Component;
class Object;

class TriggerPairs {
public:
    // This step's overlaps: any order, repeats allowed. Then Deliver().
    void BeginStep() { found_.clear(); }
    void Found(Collider& a, Collider& b);
    // Compares this step's overlaps with the last step's and notifies.
    void Deliver();

    // `c` has left the world (its registration is already cleared). With `notify`, the other
    // side of each pair it had entered receives OnTriggerExit(c) now.
    void Remove(Collider& c, bool notify);
    // Forgets every pair without notifying.
    void Clear();

    size_t size() const { return pairs_.size() - gone_; }

private:
    enum class Kind { Enter, Stay, Exit };
    struct Found_ {
        uint64_t lo, hi;
        Collider* a;  // the one with id lo
        Collider* b;
    };
    struct Pair {
        uint64_t lo, hi;
        Handle<Collider> a, b;  // a has id lo
        uint32_t ra, rb;        // their registrations when the pair began
        bool entered;           // its Enter was delivered (or is being delivered)
        bool gone = false;      // a side left the world: the pair is dropped at the next step
    };
    struct Event {
        Kind kind;
        Handle<Collider> a, b;
        uint32_t ra, rb;
        uint64_t lo, hi;
    };

    // Per object, the components that may have a step of one kind, in component order. An
    // object may carry thousands of components of which few or none take trigger steps, and
    // each of its colliders' notifications would walk them all. Kept only while notifications
    // are being sent (Deliver, Remove): nothing is freed then, components are only added.
    struct Listeners {
        size_t scanned = 0;             // how many of the object's components were looked at
        std::vector<Component*> list;   // null where a component turned out to have no such step
        size_t holes = 0;               // nulls in `list`
        int walks = 0;                  // sends walking `list` now (a callback may send again)
    };
    // Open while notifications are sent; the outermost one forgets the listeners.
    class Sending {
    public:
        explicit Sending(TriggerPairs& t) : t_(t) { ++t_.sending_; }
        ~Sending();
        Sending(const Sending&) = delete;
        Sending& operator=(const Sending&) = delete;

    private:
        TriggerPairs& t_;
    };

    static bool Current(const Handle<Collider>& c, uint32_t registration);
    void MarkEntered(uint64_t lo, uint64_t hi);
    void Dispatch(const Event& e);
    // One side: the collider's object, then its rigid body's object if that is another one.
    void SendSide(Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro);
    void SendTo(Object& o, Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro);

    // Finds the pairs a leaving collider had without walking them all: those where it is `lo`
    // are a run of pairs_, those where it is `hi` a run of byHi_.
    void IndexByHi();

    std::vector<Pair> pairs_;  // sorted by (lo, hi)
    std::vector<uint32_t> byHi_;  // indices into pairs_, sorted by (hi, lo)
    size_t gone_ = 0;             // pairs marked gone
    std::vector<Pair> next_;
    std::vector<Found_> found_;
    std::vector<Event> exits_, enters_, stays_;
    std::unordered_map<const Object*, Listeners> listeners_[3];  // by Kind
    int sending_ = 0;
};

}  // namespace engine
