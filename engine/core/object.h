#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, components and
// child objects. An object owns its components and its children.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class Object;
class Scene;

class Object final : public Tracked {
public:
    explicit Object(std::string name = "Object");
    ~Object() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activation runs on-creation steps that were waiting for it, then when-enabled steps;
    // deactivation runs when-disabled steps. Both cover the whole subtree.
    void SetActive(bool active);

    Object* parent() const { return parent_; }
    // Takes an object that nothing owns yet (made with std::make_unique<Object>) as the last
    // child. This is how templates are built by code: a detached root with adopted children.
    Object* AdoptChild(std::unique_ptr<Object> child);
    const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
    Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
    Scene* scene() const;
    // The path of names from the scene root, "/Root/Child".
    std::string Path() const;
    // A child path relative to this object, "A/B"; the first match at each level.
    Object* Find(std::string_view relativePath) const;

    // Components.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> c) { return Attach(std::move(c)); }

    // The answer for each type asked is kept until the components change, so asking again
    // costs no walk of the list: objects may carry thousands of components.
    template <class T>
    T* GetComponent() const {
        const std::type_info* type = &typeid(T);
        for (const Lookup& l : lookups_)
            if (l.type == type) return static_cast<T*>(l.found);
        T* found = nullptr;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(c.get())) {
                found = t;
                break;
            }
        lookups_.push_back({type, static_cast<void*>(found)});
        return found;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(c.get())) out.push_back(t);
        return out;
    }
    // Depth-first, this object first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            if (T* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (includeInactive || activeInHierarchy())
            for (T* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Object* o = this; o; o = o->parent_)
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool CompareTag(std::string_view t) const { return tag == t; }
    bool IsDestroyPending() const { return destroyPending_; }
    // Not in any scene: a template's prototype. Lifecycle steps never run there.
    bool IsPrototype() const;

private:
    friend class Transform;
    friend class Scene;
    friend class Engine;
    friend class Component;
    friend struct ObjectAccess;

    Component* Attach(std::unique_ptr<Component> c);
    static bool IsDoomed(const Component* c);
    // Called whenever the components or their destroyed flags change.
    void ForgetLookups() const { lookups_.clear(); }
    // Brings the cached flag of this subtree up to date after activeSelf_ or the parent changed.
    void RefreshActiveInHierarchy();
    Object* root();
    const Object* root() const;

    // What a frame reads most sits together, next to the transform.
    Object* parent_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;  // activeSelf_ here and on every ancestor
    bool destroyPending_ = false;
    Transform transform_;
    Scene* scene_ = nullptr;  // set on root objects only
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // GetComponent's answers by the type asked for (null answers too). Type infos are
    // compared by address: a second copy of one only costs a second entry with the same answer.
    struct Lookup {
        const std::type_info* type;
        void* found;
    };
    mutable std::vector<Lookup> lookups_;
};

}  // namespace engine
