#pragma once
// Waiting routines: C++20 coroutines owned by a component.
//
//   engine::Routine Blink() {
//       co_await engine::WaitSeconds(0.5f);   // game (scaled) time
//       co_await engine::WaitFrame();          // the next frame's routine phase
//       co_await engine::WaitUntil([&] { return ready; });
//   }
//   StartRoutine(Blink());
//
// A routine ends when it returns, when its component is destroyed, or on StopAllRoutines.
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace engine::coro
#else
// The browser build's C++ library still has the coroutine types under their draft names.
#include <experimental/coroutine>
namespace engine::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace engine::coro
#endif
#include <functional>

namespace engine {

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    enum class WaitKind { None, Seconds, Frame, Until, UnscaledSeconds };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeTime = 0;  // for the seconds kinds, in the clock the kind names
        std::function<bool()> condition;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    Handle Release() {
        Handle h = h_;
        h_ = nullptr;
        return h;
    }

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = nullptr;
    }
    Handle h_;
};

double GameTimeNow();       // for the awaiters below
double UnscaledTimeNow();

struct WaitSeconds {
    float seconds;
    bool unscaled = false;
    explicit WaitSeconds(float s, bool realtime = false) : seconds(s), unscaled(realtime) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        auto& p = h.promise();
        p.wait = unscaled ? Routine::WaitKind::UnscaledSeconds : Routine::WaitKind::Seconds;
        p.wakeTime = (unscaled ? UnscaledTimeNow() : GameTimeNow()) + seconds;
    }
    void await_resume() const noexcept {}
};

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { h.promise().wait = Routine::WaitKind::Frame; }
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    void await_suspend(Routine::Handle h) const {
        h.promise().wait = Routine::WaitKind::Until;
        h.promise().condition = condition;
    }
    void await_resume() const noexcept {}
};

}  // namespace engine
