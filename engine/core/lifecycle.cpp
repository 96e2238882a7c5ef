#include "engine/core/engine.h"

#include <algorithm>
#include <functional>

#include "engine/core/routine_release.h"

namespace engine {

using detail::DropReleasedRoutines;
using detail::ReleaseRoutine;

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

void Destroy(Object* o) { Engine::Current().Destroy(o); }
void Destroy(Component* c) { Engine::Current().Destroy(c); }

}  // namespace engine
