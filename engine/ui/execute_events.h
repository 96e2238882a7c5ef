#pragma once
// Delivery of one pointer notification to the components of an object that implement its
// interface, and the search for the nearest object that has such a component.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"

namespace engine {

namespace detail {
inline bool ReceivesEvents(const Component& c) { return c.isActiveAndEnabled() && !c.isDestroyPending(); }
}  // namespace detail

template <class I>
bool HasEventHandler(const Object& o) {
    if (!o.activeInHierarchy()) return false;
    for (auto& c : o.components())
        if (dynamic_cast<I*>(c.get()) && detail::ReceivesEvents(*c)) return true;
    return false;
}

template <class I>
Object* FindEventHandler(Object* o) {
    for (; o; o = o->parent())
        if (HasEventHandler<I>(*o)) return o;
    return nullptr;
}

template <class I, class Fn>
bool ExecuteEvent(Object* o, Fn fn) {
    if (!o || !o->activeInHierarchy()) return false;
    // A handler may add or remove components: collect them first, and skip any that went
    // away or were switched off by an earlier handler.
    std::vector<Handle<Component>> targets;
    for (auto& c : o->components())
        if (dynamic_cast<I*>(c.get()) && detail::ReceivesEvents(*c)) targets.emplace_back(c.get());
    for (auto& h : targets) {
        Component* c = h.get();
        if (!c || !detail::ReceivesEvents(*c)) continue;
        fn(*dynamic_cast<I*>(c));
    }
    return !targets.empty();
}

}  // namespace engine
