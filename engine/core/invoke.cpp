/*
 * Runs component methods by name after a delay. ScheduleInvoke keeps `invokes_` sorted by due
 * time, then by sequence number, and RunInvokes relies on that order to take the earliest call
 * first.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

void Engine::ScheduleInvoke(Component& c, std::string_view method, float seconds) {
    const TypeInfo* type = c.Type();
    const std::function<void(Component&)>* fn = type ? type->FindMethod(method) : nullptr;
    if (!fn) {
        Log::Error("Invoke: " + std::string(type ? type->name : "unregistered component") + " has no method " +
                   std::string(method));
        return;
    }
    // A negative delay counts as zero. The entry keeps a pointer to the registered function, which
    // must outlive it.
    Invocation inv{Handle<Component>(&c), fn, std::string(method), time_.time + std::max(0.0f, seconds), invokeSeq_++};
    // Of two calls due at 5.0 with sequence numbers 3 and 7, number 3 runs first.
    auto pos = std::upper_bound(invokes_.begin(), invokes_.end(), inv, [](const Invocation& a, const Invocation& b) {
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    invokes_.insert(pos, std::move(inv));
}

// An empty name matches all calls of this component.
void Engine::CancelInvoke(const Component& c, std::string_view method) {
    std::erase_if(invokes_, [&](const Invocation& i) {
        return i.target.get() == &c && (method.empty() || i.name == method);
    });
}

bool Engine::IsInvoking(const Component& c, std::string_view method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const Invocation& i) {
        return i.target.get() == &c && (method.empty() || i.name == method);
    });
}

void Engine::RunInvokes() {
    // Calls scheduled while this phase runs wait for the next frame.
    const uint64_t limit = invokeSeq_;
    for (;;) {
        // Searches afresh each round, as the called method may have changed the list. If the first
        // match is not yet due, no later one is.
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](const Invocation& i) { return i.seq < limit; });
        if (it == invokes_.end() || it->due > time_.time + 1e-9) break;
        Invocation inv = std::move(*it);
        // Erased before the call, so the method can schedule or cancel without upsetting this
        // loop.
        invokes_.erase(it);
        if (Component* c = inv.target.get(); c && !c->destroyed_) (*inv.method)(*c);
    }
}

}  // namespace engine
