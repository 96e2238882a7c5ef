#include "engine/core/engine.h"

#include <exception>
#include <string>

#include "engine/core/log.h"
#include "engine/core/routine_release.h"

namespace engine {

namespace {
// The routines being resumed right now, innermost first (a routine may start another, which
// runs at once). A running routine's frame can't be freed under it: stopping one marks it,
// and its frame goes once it suspends.
struct RunningRoutine {
    Routine::Handle handle;
    bool stopped = false;
    RunningRoutine* outer = nullptr;
};
RunningRoutine* g_running = nullptr;

bool g_walkingRoutines = false;
}  // namespace

namespace detail {

void ReleaseRoutine(Routine::Handle& h) {
    if (!h) return;
    for (RunningRoutine* r = g_running; r; r = r->outer)
        if (r->handle == h) {
            r->stopped = true;
            h = nullptr;
            return;
        }
    h.destroy();
    h = nullptr;
}

bool WalkingRoutines() { return g_walkingRoutines; }

}  // namespace detail

using detail::DropReleasedRoutines;
using detail::ReleaseRoutine;

double GameTimeNow() { return Engine::Current().time().time; }
double UnscaledTimeNow() { return Engine::Current().time().unscaledTime; }

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("routine stopped by an exception");
    }
}

bool Engine::ResumeRoutine(RoutineEntry& e) {
    auto& p = e.handle.promise();
    p.wait = Routine::WaitKind::None;
    p.condition = nullptr;
    RunningRoutine running{e.handle, false, g_running};
    g_running = &running;
    e.handle.resume();
    g_running = running.outer;
    e.suspendedFrame = time_.frameCount;
    return !running.stopped && !e.handle.done();
}

void Engine::StartRoutine(Component& c, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return;
    RoutineEntry e{Handle<Component>(&c), h, time_.frameCount};
    if (!ResumeRoutine(e)) {
        h.destroy();
        return;
    }
    routines_.push_back(e);
}

void Engine::StopRoutines(const Component& c) {
    for (auto& r : routines_)
        if (r.owner.get() == &c) ReleaseRoutine(r.handle);
    DropReleasedRoutines(routines_);
}

void Engine::RunRoutines() {
    g_walkingRoutines = true;
    const size_t count = routines_.size();
    for (size_t i = 0; i < count && i < routines_.size(); ++i) {
        RoutineEntry e = routines_[i];
        if (!e.handle) continue;
        Component* owner = e.owner.get();
        if (!owner || owner->destroyed_) {
            ReleaseRoutine(routines_[i].handle);
            continue;
        }
        if (e.suspendedFrame >= time_.frameCount) continue;
        auto& p = e.handle.promise();
        bool ready = false;
        switch (p.wait) {
            case Routine::WaitKind::None:
            case Routine::WaitKind::Frame: ready = true; break;
            case Routine::WaitKind::Seconds: ready = time_.time + 1e-9 >= p.wakeTime; break;
            case Routine::WaitKind::UnscaledSeconds: ready = time_.unscaledTime + 1e-9 >= p.wakeTime; break;
            case Routine::WaitKind::Until: {
                // The condition lives in the routine's frame: stopping the routine from inside
                // the condition must not free it while it runs.
                RunningRoutine checking{e.handle, false, g_running};
                g_running = &checking;
                ready = !p.condition || p.condition();
                g_running = checking.outer;
                if (checking.stopped) {
                    e.handle.destroy();
                    continue;
                }
                break;
            }
        }
        if (!ready) continue;
        const bool alive = ResumeRoutine(e);
        if (!alive) {
            e.handle.destroy();
            routines_[i].handle = nullptr;
        } else {
            routines_[i].suspendedFrame = e.suspendedFrame;
        }
    }
    g_walkingRoutines = false;
    DropReleasedRoutines(routines_);
}

}  // namespace engine
