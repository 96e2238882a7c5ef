#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/routine_release.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    g_current = this;
}

Engine::~Engine() {
    // Routine frames may hold values that refer to scene objects: free them first.
    for (auto& r : routines_) detail::ReleaseRoutine(r.handle);
    routines_.clear();
    invokes_.clear();
    active_.reset();
    persistent_.reset();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    assert(g_current && "no engine");
    return *g_current;
}
Engine* Engine::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- frames

void Engine::Frame(float dt) {
    if (dt < 0) dt = 0;
    time_.unscaledDeltaTime = dt;
    time_.deltaTime = playHeld() ? 0.0f : dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    ++time_.frameCount;
    frameTimeSettled_ = false;

    if (onFrameStart) onFrameStart();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnInput();
    RunStarts();
    frameTimeSettled_ = true;

    fixedAccumulator_ += time_.deltaTime;
    const float fixed = time_.fixedDeltaTime;
    // A small tolerance keeps 50 steps per second exact when frame times don't divide evenly.
    while (fixed > 0 && fixedAccumulator_ + 1e-9 >= fixed) {
        fixedAccumulator_ -= fixed;
        time_.fixedTime += fixed;
        time_.inFixedStep = true;
        for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnFixedStep(fixed);
        time_.inFixedStep = false;
    }

    RunInvokes();
    RunUpdates();
    RunRoutines();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnTweens(time_.deltaTime, time_.unscaledDeltaTime);
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnRender();
    RunDestruction();

    RunPendingLoad();
}

void Engine::AddPlayHold() {
    if (playHolds_++ > 0 || frameTimeSettled_) return;
    // Nothing has moved on this frame's time yet: the frame is held from its start.
    time_.time -= time_.deltaTime;
    time_.deltaTime = 0;
}

void Engine::RemovePlayHold() {
    if (playHolds_ == 0 || --playHolds_ > 0 || frameTimeSettled_) return;
    time_.deltaTime = time_.unscaledDeltaTime * time_.timeScale;
    time_.time += time_.deltaTime;
}

void Engine::Shutdown() {
    std::vector<Handle<Component>> all;
    for (Scene* s : {persistent_.get(), active_.get()})
        for (auto& r : s->roots()) CollectComponents(*r, all);
    for (auto& h : all)
        if (Component* c = h.get(); c && c->created_) c->OnQuit();
    for (Scene* s : {active_.get(), persistent_.get()}) {
        std::vector<Handle<Object>> roots;
        for (auto& r : s->roots()) roots.emplace_back(r.get());
        for (auto& r : roots)
            if (r) DestroyNow(*r);
    }
    for (auto& r : routines_) detail::ReleaseRoutine(r.handle);
    detail::DropReleasedRoutines(routines_);
    invokes_.clear();
}

void Engine::AddService(EngineService* s) {
    if (std::find(services_.begin(), services_.end(), s) == services_.end()) services_.push_back(s);
}
void Engine::RemoveService(EngineService* s) { services_.erase(std::remove(services_.begin(), services_.end(), s), services_.end()); }

namespace Application {
void SetTargetFrameRate(int fps) { Engine::Current().framePolicy().targetFrameRate = fps; }
int targetFrameRate() { return Engine::Current().framePolicy().targetFrameRate; }
void SetVSyncCount(int count) { Engine::Current().framePolicy().vSyncCount = count; }
int vSyncCount() { return Engine::Current().framePolicy().vSyncCount; }
bool frameTimesMeasured() { return Engine::Current().framePolicy().measuredFrameTimes; }
void Quit() { Engine::Current().RequestQuit(); }
}  // namespace Application

}  // namespace engine
