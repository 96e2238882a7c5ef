/*
 * Keeps the object tree consistent: active flags, paths, child adoption and component attachment.
 * Only a root carries a scene pointer, so scene() and IsPrototype() climb to the root first.
 * Changes are made to the tree and its caches before the current engine, if there is one, is told;
 * a tree without a scene changes silently.
 */
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"

namespace engine {

Object::Object(std::string n) : name(std::move(n)), transform_(*this) {}
Object::~Object() {
    // Children and components go first, while this object is still whole.
    children_.clear();
    components_.clear();
    ForgetLookups();
}

void Object::RefreshActiveInHierarchy() {
    // Reads the parent's cached flag, so the walk has to run from the top down. A child with
    // activeSelf_ true under an inactive parent gets false.
    const bool now = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    if (now == activeInHierarchy_) return;  // the subtree below already agrees with this flag
    activeInHierarchy_ = now;
    for (auto& c : children_) c->RefreshActiveInHierarchy();
}

void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    if (IsPrototype()) return;
    if (Engine* e = Engine::CurrentOrNull()) e->OnActivation(*this);
}

Object* Object::root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}
const Object* Object::root() const {
    const Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

Scene* Object::scene() const { return root()->scene_; }
bool Object::IsPrototype() const { return root()->scene_ == nullptr; }

std::string Object::Path() const {
    std::string p;
    for (const Object* o = this; o; o = o->parent_) p = "/" + o->name + p;
    return p;
}

Object* Object::Find(std::string_view path) const {
    const Object* cur = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty parts are skipped, so "/A//B" finds the same object as "A/B", and an empty path
        // gives this object itself.
        if (part.empty()) continue;
        const Object* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name == part) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Object*>(cur);
}

Object* Object::AdoptChild(std::unique_ptr<Object> child) {
    Object* raw = child.get();
    // A refused child is still owned by the parameter, so it is deleted on return.
    if (!raw || raw->parent_ || raw->scene_) return nullptr;
    raw->parent_ = this;
    children_.push_back(std::move(child));
    raw->RefreshActiveInHierarchy();
    if (!IsPrototype())
        if (Engine* e = Engine::CurrentOrNull()) e->OnActivation(*raw);
    return raw;
}

bool Object::IsDoomed(const Component* c) { return c->destroyed_; }

Component* Object::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    // A cached null for this type would otherwise keep hiding the new component.
    ForgetLookups();
    if (!IsPrototype())
        if (Engine* e = Engine::CurrentOrNull()) e->OnAttached(*raw);
    return raw;
}

}  // namespace engine
