/*
 * Creates objects, either empty or as deep copies of an existing tree. A copy is built detached
 * from the scenes: CloneTree copies objects and component fields while a CloneMap records which
 * copy stands for which source. Engine::Instantiate then redirects references through that map,
 * attaches the tree to a parent or the active scene, places it and calls CreateSubtree. The
 * remapping must wait until the whole tree is cloned.
 */
#include "engine/core/engine.h"

#include <string>

#include "engine/core/clone.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace engine {

// Lets engine helpers reach the private parts of objects.
struct ObjectAccess {
    // Takes the raw reference before the move empties `child`. The parent link is set first, so
    // the active state is refreshed with the child in place.
    static void Adopt(Object& parent, std::unique_ptr<Object> child) {
        child->parent_ = &parent;
        Object& raw = *child;
        parent.children_.push_back(std::move(child));
        raw.RefreshActiveInHierarchy();
    }
};

Object* Engine::CreateObject(std::string name, Transform* parent) {
    auto o = std::make_unique<Object>(std::move(name));
    Object* raw = o.get();
    // A prototype is no valid parent: the object becomes a root of the active scene instead, as it
    // does with a null parent.
    if (parent && !parent->object().IsPrototype()) {
        raw->parent_ = &parent->object();
        parent->object().children_.push_back(std::move(o));
        raw->RefreshActiveInHierarchy();
    } else {
        active_->AddRoot(std::move(o));
    }
    return raw;
}

namespace detail {

// A pointer from outside the cloned tree comes back unchanged, so a copy goes on sharing that
// object with its source.
Object* CloneMap::Map(Object* o) const {
    auto it = objects.find(o);
    return it == objects.end() ? o : it->second;
}

Component* CloneMap::Map(Component* c) const {
    auto it = components.find(c);
    return it == components.end() ? c : it->second;
}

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
            // The skipped component gets no map entry, so references to it in the copy still lead
            // to the source's component.
            continue;
        }
        std::unique_ptr<Component> copy = type->newComponent();
        CopyFields(*type, BasePointer(c.get()), BasePointer(copy.get()));
        copy->SetEnabled(c->enabled());
        map.components[c.get()] = copy.get();
        // Holds a plain pointer for the remap pass; the object takes ownership on the next line.
        made.emplace_back(copy.get(), type);
        o->AddComponent(std::move(copy));
    }
    for (auto& ch : src.children()) ObjectAccess::Adopt(*o, CloneTree(*ch, map, made));
    return o;
}
}  // namespace detail

Object* Engine::Instantiate(const Object& source, Transform* parent, const Vec3* position, const Quat* rotation) {
    detail::CloneMap map;
    std::vector<std::pair<Component*, const TypeInfo*>> made;
    std::unique_ptr<Object> copy = detail::CloneTree(source, map, made);
    // A parent's component may refer to a child, which is cloned after it. Only now does the map
    // hold both, so the reference can move to the copied child.
    for (auto& [c, type] : made)
        for (const FieldInfo& f : type->fields)
            if (f.remap) f.remap(BasePointer(c), map);

    Object* raw = copy.get();
    if (parent && !parent->object().IsPrototype())
        ObjectAccess::Adopt(parent->object(), std::move(copy));
    else
        active_->AddRoot(std::move(copy));
    // Applied once the parent is set. With null pointers the copy keeps the source's local
    // position and rotation, now relative to its new parent.
    if (position) raw->transform().SetPosition(*position);
    if (rotation) raw->transform().SetRotation(*rotation);
    // Returns at once for an inactive copy, whose components wait for OnActivation.
    CreateSubtree(*raw);
    return raw;
}

Object* CreateObject(std::string name, Transform* parent) { return Engine::Current().CreateObject(std::move(name), parent); }
Object* Instantiate(const Object& source, Transform* parent) { return Engine::Current().Instantiate(source, parent); }
Object* Instantiate(const Object& source, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().Instantiate(source, parent, &position, &rotation);
}
Object* Instantiate(const Template& t, Transform* parent) { return Engine::Current().Instantiate(t, parent); }
Object* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    return Engine::Current().Instantiate(t, parent, &position, &rotation);
}


}  // namespace engine
