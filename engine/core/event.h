#pragma once
// Multicast events.
//
// Rules:
// - Raise calls the handler list as it was when the raise began. Handlers added or removed
//   during a raise take effect from the next raise.
// - Add, Remove and Raise may run on any thread. The live list is changed under a lock; a
//   raise takes a shared snapshot of it, made again only after a change, so adding is
//   amortised constant time however many handlers there are.
// - A handler bound to an owner (a component or object) is skipped once its owner is
//   destroyed and dropped from the list at the next change: no event calls into a dead object.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/handle.h"

namespace engine {

using Subscription = uint64_t;

template <class... Args>
class Event {
public:
    using Fn = std::function<void(Args...)>;

    Event() = default;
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
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        live_.clear();
        snapshot_.reset();
        aliveAtPrune_ = 0;
    }

    void Raise(Args... args) const {
        const std::shared_ptr<const List> snapshot = Snapshot();
        for (const Handler& h : *snapshot) {
            if (h.owner && !h.owner->target) continue;
            h.fn(args...);
        }
    }
    void operator()(Args... args) const { Raise(args...); }

    // Handlers whose owner is alive (or that have none).
    size_t Count() const {
        size_t n = 0;
        for (const Handler& h : *Snapshot())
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
        std::lock_guard<std::mutex> lock(mutex_);
        // Handlers of dead owners are dropped once the list has doubled since the last sweep.
        if (live_.size() >= 2 * aliveAtPrune_ + 8) {
            Sweep([](const Handler&) { return true; });
            aliveAtPrune_ = live_.size();
        }
        live_.push_back(Handler{std::move(fn), std::move(owner), id});
        snapshot_.reset();
        return id;
    }

    template <class Keep>
    void Update(Keep keep) {
        std::lock_guard<std::mutex> lock(mutex_);
        Sweep(keep);
        aliveAtPrune_ = live_.size();
        snapshot_.reset();
    }

    // Keeps the handlers whose owner lives and that `keep` accepts, in order. Lock held.
    template <class Keep>
    void Sweep(Keep keep) {
        size_t out = 0;
        for (size_t i = 0; i < live_.size(); ++i) {
            Handler& h = live_[i];
            if ((!h.owner || h.owner->target) && keep(h)) {
                if (out != i) live_[out] = std::move(h);
                ++out;
            }
        }
        live_.resize(out);
    }

    std::shared_ptr<const List> Snapshot() const {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!snapshot_) snapshot_ = std::make_shared<const List>(live_);
        return snapshot_;
    }

    mutable std::mutex mutex_;
    List live_;
    mutable std::shared_ptr<const List> snapshot_;  // the list as raises see it; null after a change
    size_t aliveAtPrune_ = 0;
};

}  // namespace engine
