#pragma once
// Handles: links between engine objects that read as empty once their target is destroyed.
//
// Every object and component owns a LifeToken. A Handle shares the token, so it can ask
// whether the target is still there without touching freed memory. Destruction clears
// the token's target before the object goes away.
#include <memory>

namespace engine {

struct LifeToken {
    void* target = nullptr;
};

class Engine;

class Tracked {
public:
    Tracked() : token_(std::make_shared<LifeToken>(LifeToken{this})) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { token_->target = nullptr; }

    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    bool IsAlive() const { return token_->target != nullptr; }

private:
    friend class Engine;
    // Called by the engine when destruction takes effect: handles read empty from here on.
    void Expire() { token_->target = nullptr; }

    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) { Reset(target); }
    template <class U>
    Handle(const Handle<U>& other) : token_(other.token_), ptr_(other.ptr_) {}

    T* get() const { return token_ && token_->target ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? static_cast<const Tracked*>(target)->Token() : nullptr;
    }
    // True when the handle was set to something that has been destroyed since.
    bool IsDangling() const { return token_ && !token_->target; }

    template <class U>
    bool operator==(const Handle<U>& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    template <class U>
    friend class Handle;
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace engine
