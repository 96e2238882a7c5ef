#pragma once
// Multicast events.
//
// Rules:
// - Raise calls the handler list as it was when the raise began. Handlers added or removed
//   during a raise take effect from the next raise.
// - Add and Remove build a new list and swap it in with compare-and-swap, retried until it
//   succeeds, so a list is never changed in place.
// - A handler bound to an owner (a component or object) is skipped once its owner is
//   destroyed and dropped from the list at the next change: no event calls into a dead object.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

using Subscription = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() : list_(std::make_shared<const List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // A handler with no owner lives until it is removed.
    Subscription Add(Fn fn) { return Insert(std::move(fn), nullptr); }

    // A handler bound to an owner; dropped when the owner is destroyed.
    Subscription Add(const Tracked* owner, Fn fn) { return Insert(std::move(fn), owner ? owner->Token() : nullptr); }

    // A member function of the owner.
    template <class T>
    Subscription Add(T* owner, void (T::*method)(Args...)) {
        return Insert([owner, method](Args... a) { (owner->*method)(a...); }, owner->Token());
    }

    void Remove(Subscription id) {
        Update([id](const Handler& h) { return h.id != id; });
    }
    // Removes every handler bound to this owner.
    void RemoveAll(const Tracked* owner) {
        if (!owner) return;
        const LifeToken* t = owner->Token().get();
        Update([t](const Handler& h) { return h.owner.get() != t; });
    }
    void Clear() { list_.store(std::make_shared<const List>()); }

    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = list_.load();
        for (const Handler& h : *snapshot) {
            if (h.owner && !h.owner->target) continue;
            h.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    // Handlers whose owner is alive (or that have none).
    size_t Count() const {
        size_t n = 0;
        for (const Handler& h : *list_.load())
            if (!h.owner || h.owner->target) ++n;
        return n;
    }

private:
    struct Handler {
        Fn fn;
        std::shared_ptr<LifeToken> owner;
        Subscription id;
    };
    using List = std::vector<Handler>;

    static Subscription NextId() {
        static std::atomic<Subscription> next{1};
        return next.fetch_add(1);
    }

    Subscription Insert(Fn fn, std::shared_ptr<LifeToken> owner) {
        const Subscription id = NextId();
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>();
            next->reserve(old->size() + 1);
            for (const Handler& h : *old)
                if (!h.owner || h.owner->target) next->push_back(h);
            next->push_back(Handler{fn, owner, id});
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(old, desired)) return id;
        }
    }

    template <class Keep>
    void Update(Keep keep) {
        std::shared_ptr<const List> old = list_.load();
        for (;;) {
            auto next = std::make_shared<List>();
            for (const Handler& h : *old)
                if ((!h.owner || h.owner->target) && keep(h)) next->push_back(h);
            std::shared_ptr<const List> desired = std::move(next);
            if (list_.compare_exchange_weak(old, desired)) return;
        }
    }

    std::atomic<std::shared_ptr<const List>> list_;
};

}  // namespace engine
