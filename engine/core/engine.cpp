#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// The routines being resumed right now, innermost first (a routine may start another, which
// runs at once). A running routine's frame can't be freed under it: stopping one marks it,
// and its frame goes once it suspends.
struct RunningRoutine {
    Routine::Handle handle;
    bool stopped = false;
    RunningRoutine* outer = nullptr;
};
RunningRoutine* g_running = nullptr;

// Frees a routine's frame now, or as soon as it suspends when it is running.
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

// True while the routine phase walks the routine list by index; the list keeps its order then.
bool g_walkingRoutines = false;

// Drops the entries of freed routines, unless the routine phase is walking the list (it drops
// them itself when it is done).
template <class Entries>
void DropReleasedRoutines(Entries& routines) {
    if (!g_walkingRoutines) std::erase_if(routines, [](const auto& r) { return !r.handle; });
}
}  // namespace

// Lets engine helpers reach the private parts of objects.
struct ObjectAccess {
    static void Adopt(Object& parent, std::unique_ptr<Object> child) {
        child->parent_ = &parent;
        parent.children_.push_back(std::move(child));
    }
};

Engine::Engine()
    : active_(std::make_unique<Scene>("Untitled", -1)), persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    g_current = this;
}

Engine::~Engine() {
    // Routine frames may hold values that refer to scene objects: free them first.
    for (auto& r : routines_) ReleaseRoutine(r.handle);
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
    time_.deltaTime = dt * time_.timeScale;
    time_.unscaledTime += dt;
    time_.time += time_.deltaTime;
    ++time_.frameCount;

    if (onFrameStart) onFrameStart();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnInput();
    RunStarts();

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

    if (pendingLoad_) {
        PendingLoad load = std::move(*pendingLoad_);
        pendingLoad_.reset();
        if (!load.op->allowSceneActivation) {
            load.op->progress = 0.9f;
            pendingLoad_ = std::move(load);  // waits for activation
        } else {
            std::string error;
            const Template* proto =
                sceneSource_ ? sceneSource_->LoadScenePrototype(buildList_[load.buildIndex].path, error) : nullptr;
            if (!proto) {
                lastSceneError_ = error.empty() ? "no scene source" : error;
                Log::Error(lastSceneError_);
                load.op->failed = true;
                load.op->isDone = true;
            } else {
                ReplaceActiveScene(proto, load.buildIndex);
                load.op->progress = 1.0f;
                load.op->isDone = true;
            }
        }
    }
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
    for (auto& r : routines_) ReleaseRoutine(r.handle);
    DropReleasedRoutines(routines_);
    invokes_.clear();
}

void Engine::AddService(EngineService* s) {
    if (std::find(services_.begin(), services_.end(), s) == services_.end()) services_.push_back(s);
}
void Engine::RemoveService(EngineService* s) { services_.erase(std::remove(services_.begin(), services_.end(), s), services_.end()); }

// ---------------------------------------------------------------- lifecycle

void Engine::CreateComponent(Component& c) {
    if (c.created_ || c.destroyed_) return;
    c.created_ = true;
    c.OnCreate();
    if (!c.destroyed_ && c.enabled_ && c.object_->activeInHierarchy() && !c.onEnableCalled_) {
        c.onEnableCalled_ = true;
        c.OnEnable();
    }
    QueueStart(c);
}

void Engine::QueueStart(Component& c) {
    if (c.started_ || c.startQueued_ || c.destroyed_) return;
    c.startQueued_ = true;
    startQueue_.emplace_back(&c);
}

void Engine::CreateSubtree(Object& o) {
    if (!o.activeInHierarchy() || o.destroyPending_) return;
    // Creation steps may add components or children; index loops see those too.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (!o.activeInHierarchy()) return;
        if (!c.created_)
            CreateComponent(c);
        else if (c.enabled_ && !c.onEnableCalled_ && !c.destroyed_) {
            c.onEnableCalled_ = true;
            c.OnEnable();
            QueueStart(c);
        }
    }
    std::vector<Handle<Object>> kids;
    kids.reserve(o.children_.size());
    for (auto& ch : o.children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (Object* ch = k.get(); ch && ch->parent_ == &o) CreateSubtree(*ch);
}

void Engine::OnAttached(Component& c) {
    if (c.object_->activeInHierarchy() && !c.object_->destroyPending_) CreateComponent(c);
}

void Engine::OnActivation(Object& o) {
    if (o.activeInHierarchy()) {
        CreateSubtree(o);
        return;
    }
    // Became inactive: disable what was enabled, children after parents.
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.onEnableCalled_) {
            c.onEnableCalled_ = false;
            c.OnDisable();
        }
    }
    std::vector<Handle<Object>> kids;
    for (auto& ch : o.children_) kids.emplace_back(ch.get());
    for (auto& k : kids)
        if (Object* ch = k.get()) OnActivation(*ch);
}

void Engine::OnEnabledChanged(Component& c) {
    if (!c.created_ || c.destroyed_) return;
    const bool shouldRun = c.enabled_ && c.object_->activeInHierarchy();
    if (shouldRun && !c.onEnableCalled_) {
        c.onEnableCalled_ = true;
        c.OnEnable();
        QueueStart(c);
    } else if (!shouldRun && c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
    }
}

void Engine::RunStarts() {
    // Starts may create components whose starts then run in the same phase.
    while (!startQueue_.empty()) {
        startBatch_.clear();
        startBatch_.swap(startQueue_);
        for (auto& h : startBatch_) {
            Component* c = h.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_) continue;
            if (!c->isActiveAndEnabled()) continue;  // queued again when it becomes enabled
            c->started_ = true;
            c->OnStart();
        }
    }
}

void Engine::CollectComponents(Object& o, std::vector<Handle<Component>>& out) const {
    for (auto& c : o.components_) out.emplace_back(c.get());
    for (auto& ch : o.children_) CollectComponents(*ch, out);
}

void Engine::CollectComponents(Object& o, std::vector<Component*>& out) const {
    // Inactive subtrees have nothing to update.
    if (!o.activeSelf_) return;
    for (auto& c : o.components_) out.push_back(c.get());
    for (auto& ch : o.children_) CollectComponents(*ch, out);
}

void Engine::RunUpdates() {
    updateSnapshot_.clear();
    for (Scene* s : {active_.get(), persistent_.get()})
        for (auto& r : s->roots()) CollectComponents(*r, updateSnapshot_);
    for (Component* c : updateSnapshot_) {
        if (!c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
        c->OnUpdate();
    }
}

// ---------------------------------------------------------------- timed calls

void Engine::ScheduleInvoke(Component& c, std::string_view method, float seconds) {
    const TypeInfo* type = c.Type();
    const std::function<void(Component&)>* fn = type ? type->FindMethod(method) : nullptr;
    if (!fn) {
        Log::Error("Invoke: " + std::string(type ? type->name : "unregistered component") + " has no method " +
                   std::string(method));
        return;
    }
    Invocation inv{Handle<Component>(&c), fn, std::string(method), time_.time + std::max(0.0f, seconds), invokeSeq_++};
    auto pos = std::upper_bound(invokes_.begin(), invokes_.end(), inv, [](const Invocation& a, const Invocation& b) {
        return a.due < b.due || (a.due == b.due && a.seq < b.seq);
    });
    invokes_.insert(pos, std::move(inv));
}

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
        auto it = std::find_if(invokes_.begin(), invokes_.end(), [&](const Invocation& i) { return i.seq < limit; });
        if (it == invokes_.end() || it->due > time_.time + 1e-9) break;
        Invocation inv = std::move(*it);
        invokes_.erase(it);
        if (Component* c = inv.target.get(); c && !c->destroyed_) (*inv.method)(*c);
    }
}

// ---------------------------------------------------------------- routines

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

// ---------------------------------------------------------------- objects

Object* Engine::CreateObject(std::string name, Transform* parent) {
    auto o = std::make_unique<Object>(std::move(name));
    Object* raw = o.get();
    if (parent && !parent->object().IsPrototype()) {
        raw->parent_ = &parent->object();
        parent->object().children_.push_back(std::move(o));
    } else {
        active_->AddRoot(std::move(o));
    }
    return raw;
}

namespace {
struct CloneMap final : Remapper {
    std::unordered_map<const Object*, Object*> objects;
    std::unordered_map<const Component*, Component*> components;
    Object* Map(Object* o) const override {
        auto it = objects.find(o);
        return it == objects.end() ? o : it->second;
    }
    Component* Map(Component* c) const override {
        auto it = components.find(c);
        return it == components.end() ? c : it->second;
    }
};

std::unique_ptr<Object> CloneTree(const Object& src, CloneMap& map, std::vector<std::pair<Component*, const TypeInfo*>>& made) {
    auto o = std::make_unique<Object>(src.name);
    o->tag = src.tag;
    o->layer = src.layer;
    o->transform().localPosition = src.transform().localPosition;
    o->transform().localRotation = src.transform().localRotation;
    o->transform().localScale = src.transform().localScale;
    if (!src.activeSelf()) o->SetActive(false);  // prototype: no lifecycle runs
    map.objects[&src] = o.get();
    for (auto& c : src.components()) {
        const TypeInfo* type = c->Type();
        if (!type || !type->newComponent) {
            Log::Error("Instantiate: " + src.Path() + " has a component of an unregistered type; it is not copied");
            continue;
        }
        std::unique_ptr<Component> copy = type->newComponent();
        CopyFields(*type, BasePointer(c.get()), BasePointer(copy.get()));
        copy->SetEnabled(c->enabled());
        map.components[c.get()] = copy.get();
        made.emplace_back(copy.get(), type);
        o->AddComponent(std::move(copy));
    }
    for (auto& ch : src.children()) ObjectAccess::Adopt(*o, CloneTree(*ch, map, made));
    return o;
}
}  // namespace

Object* Engine::Instantiate(const Object& source, Transform* parent, const Vec3* position, const Quat* rotation) {
    CloneMap map;
    std::vector<std::pair<Component*, const TypeInfo*>> made;
    std::unique_ptr<Object> copy = CloneTree(source, map, made);
    for (auto& [c, type] : made)
        for (const FieldInfo& f : type->fields)
            if (f.remap) f.remap(BasePointer(c), map);

    Object* raw = copy.get();
    if (parent && !parent->object().IsPrototype())
        ObjectAccess::Adopt(parent->object(), std::move(copy));
    else
        active_->AddRoot(std::move(copy));
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);
    CreateSubtree(*raw);
    return raw;
}

void Engine::Destroy(Object* o) {
    if (!o || o->destroyPending_ || o->IsPrototype()) return;
    o->destroyPending_ = true;
    destroyObjects_.emplace_back(o);
}

void Engine::Destroy(Component* c) {
    // Like objects, a template's components are never destroyed: copies are made from them.
    if (!c || c->destroyPending_ || c->destroyed_ || !c->object_ || c->object_->IsPrototype()) return;
    c->destroyPending_ = true;
    destroyComponents_.emplace_back(c);
}

void Engine::DontDestroyOnLoad(Object* o) {
    if (!o) return;
    Object* root = o;
    while (root->parent()) root = root->parent();
    if (root->scene_ != active_.get()) return;
    persistent_->AddRoot(active_->TakeRoot(root));
}

Object* Engine::Find(std::string_view path) const {
    if (Object* o = active_->Find(path)) return o;
    return persistent_->Find(path);
}

void Engine::DisableAndDestroySubtree(Object& o) {
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.onEnableCalled_) {
            c.onEnableCalled_ = false;
            c.OnDisable();
        }
    }
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        c.destroyed_ = true;
        if (c.created_) c.OnDestroy();
    }
    for (size_t i = 0; i < o.children_.size(); ++i) DisableAndDestroySubtree(*o.children_[i]);
}

namespace {
void ExpireSubtree(Object& o, const std::function<void(Tracked&)>& expire) {
    for (auto& c : o.components()) expire(*c);
    for (auto& ch : o.children()) ExpireSubtree(*ch, expire);
    expire(o);
}
}  // namespace

void Engine::DestroyNow(Object& o) {
    o.destroyPending_ = true;
    DisableAndDestroySubtree(o);
    // A routine's locals may refer to its component: free the routines while it still exists.
    for (auto& r : routines_)
        if (Component* c = r.owner.get(); c && c->destroyed_) ReleaseRoutine(r.handle);
    DropReleasedRoutines(routines_);
    ExpireSubtree(o, [](Tracked& t) { t.Expire(); });
    std::unique_ptr<Object> owned;
    if (Object* p = o.parent_) {
        auto& sib = p->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& q) { return q.get() == &o; });
        if (it != sib.end()) {
            owned = std::move(*it);
            sib.erase(it);
        }
    } else if (o.scene_) {
        owned = o.scene_->TakeRoot(&o);
    }
    // `owned` frees the subtree here.
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.onEnableCalled_) {
        c.onEnableCalled_ = false;
        c.OnDisable();
    }
    c.destroyed_ = true;
    if (c.created_) c.OnDestroy();
    StopRoutines(c);  // while the component still exists: a routine's locals may refer to it
    c.Expire();
    Object& o = *c.object_;
    auto& list = o.components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& q) { return q.get() == &c; });
    if (it != list.end()) list.erase(it);
}

void Engine::RunDestruction() {
    // Destruction steps may destroy more; keep going until nothing is left.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& h : comps)
            if (Component* c = h.get()) DestroyComponentNow(*c);
        auto objs = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& h : objs)
            if (Object* o = h.get()) DestroyNow(*o);
    }
}

// ---------------------------------------------------------------- scenes

int Engine::BuildIndexOf(std::string_view name) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Engine::LoadScene(int buildIndex) { return LoadSceneAsync(buildIndex) != nullptr; }
bool Engine::LoadScene(std::string_view name) { return LoadSceneAsync(name) != nullptr; }

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Log::Error("LoadScene: no scene at build index " + std::to_string(buildIndex));
        return nullptr;
    }
    auto op = std::make_shared<SceneLoadOperation>();
    if (pendingLoad_) pendingLoad_->op->isDone = true;  // a later request replaces an earlier one
    pendingLoad_ = PendingLoad{buildIndex, op};
    return op;
}

std::shared_ptr<SceneLoadOperation> Engine::LoadSceneAsync(std::string_view name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("LoadScene: no scene named " + std::string(name) + " in the build list");
        return nullptr;
    }
    return LoadSceneAsync(index);
}

bool Engine::LoadSceneNow(int buildIndex, std::string& error) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        error = "no scene at build index " + std::to_string(buildIndex);
        return false;
    }
    if (!sceneSource_) {
        error = "no scene source";
        return false;
    }
    const Template* proto = sceneSource_->LoadScenePrototype(buildList_[buildIndex].path, error);
    if (!proto) {
        lastSceneError_ = error;
        return false;
    }
    ReplaceActiveScene(proto, buildIndex);
    return true;
}

void Engine::ReplaceActiveScene(const Template* proto, int buildIndex) {
    // The old scene ends: every object gets its disable and destroy steps, then goes.
    std::vector<Handle<Object>> roots;
    for (auto& r : active_->roots()) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (Object* o = r.get()) DestroyNow(*o);
    RunDestruction();
    for (size_t i = 0; i < services_.size(); ++i) services_[i]->OnSceneUnloaded();

    active_ = std::make_unique<Scene>(buildList_[buildIndex].name, buildIndex);
    // Copy every root first, then run creation depth-first in file order.
    std::vector<Handle<Object>> made;
    {
        CloneMap map;
        std::vector<std::pair<Component*, const TypeInfo*>> comps;
        std::vector<std::unique_ptr<Object>> copies;
        for (auto& ch : proto->root->children()) copies.push_back(CloneTree(*ch, map, comps));
        for (auto& [c, type] : comps)
            for (const FieldInfo& f : type->fields)
                if (f.remap) f.remap(BasePointer(c), map);
        for (auto& c : copies) made.emplace_back(active_->AddRoot(std::move(c)));
    }
    for (auto& h : made)
        if (Object* o = h.get()) CreateSubtree(*o);
}

// ---------------------------------------------------------------- shortcuts

Object* CreateObject(std::string name, Transform* parent) { return Engine::Current().CreateObject(std::move(name), parent); }
Object* Instantiate(const Object& source, Transform* parent) { return Engine::Current().Instantiate(source, parent); }
Object* Instantiate(const Object& source, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().Instantiate(source, parent, &position, &rotation);
}
Object* Instantiate(const Template& t, Transform* parent) { return Engine::Current().Instantiate(t, parent); }
Object* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().Instantiate(t, parent, &position, &rotation);
}
void Destroy(Object* o) { Engine::Current().Destroy(o); }
void Destroy(Component* c) { Engine::Current().Destroy(c); }
void DontDestroyOnLoad(Object* o) { Engine::Current().DontDestroyOnLoad(o); }

namespace Time {
float deltaTime() {
    const TimeState& t = Engine::Current().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float unscaledDeltaTime() { return Engine::Current().time().unscaledDeltaTime; }
float fixedDeltaTime() { return Engine::Current().time().fixedDeltaTime; }
double time() { return Engine::Current().time().time; }
double unscaledTime() { return Engine::Current().time().unscaledTime; }
float timeScale() { return Engine::Current().time().timeScale; }
void SetTimeScale(float s) { Engine::Current().time().timeScale = s < 0 ? 0 : s; }
int64_t frameCount() { return Engine::Current().time().frameCount; }
}  // namespace Time

namespace Application {
void SetTargetFrameRate(int fps) { Engine::Current().framePolicy().targetFrameRate = fps; }
int targetFrameRate() { return Engine::Current().framePolicy().targetFrameRate; }
void SetVSyncCount(int count) { Engine::Current().framePolicy().vSyncCount = count; }
int vSyncCount() { return Engine::Current().framePolicy().vSyncCount; }
void Quit() { Engine::Current().RequestQuit(); }
}  // namespace Application

}  // namespace engine
