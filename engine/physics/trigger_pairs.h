#pragma once
// The trigger pairs of a physics world: which notifying pairs overlap, and the Enter, Stay and
// Exit notifications when that changes (rules in physics_world.h). It knows nothing of the
// simulation: after each step the world reports the pairs that overlap, then asks for delivery.
// Internal to engine/physics.
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

class Collider;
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

    size_t size() const { return pairs_.size(); }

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
    };
    struct Event {
        Kind kind;
        Handle<Collider> a, b;
        uint32_t ra, rb;
        uint64_t lo, hi;
    };

    static bool Current(const Handle<Collider>& c, uint32_t registration);
    void MarkEntered(uint64_t lo, uint64_t hi);
    void Dispatch(const Event& e);
    // One side: the collider's object, then its rigid body's object if that is another one.
    static void SendSide(Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro);
    static void SendTo(Object& o, Kind kind, Collider& self, uint32_t rs, Collider& other, uint32_t ro);

    std::vector<Pair> pairs_;  // sorted by (lo, hi)
    std::vector<Pair> next_;
    std::vector<Found_> found_;
    std::vector<Event> exits_, enters_, stays_;
};

}  // namespace engine
