#pragma once
// Scene objects: a name, a tag, a layer, an active flag, a transform, components and
// child objects. An object owns its components and its children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/core/math.h"

namespace engine {

class Component;
class Object;
class Scene;

enum class Space { World, Self };

// Position, rotation and scale relative to the parent object. World values are computed
// through the parent chain on demand.
class Transform {
public:
    explicit Transform(Object& owner) : owner_(owner) {}

    Object& object() const { return owner_; }
    Transform* parent() const;

    Vec3 localPosition{0.0f};
    Quat localRotation = kIdentityRotation;
    Vec3 localScale{1.0f};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { localRotation = EulerToQuat(degrees); }
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    Vec3 lossyScale() const;

    Mat4 LocalMatrix() const;
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const;

    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }

    void Translate(const Vec3& delta, Space space = Space::Self);
    // Turns by degrees about an axis; Space::Self: the axis is in local coordinates.
    void Rotate(const Vec3& axis, float degrees, Space space = Space::Self);

    // Re-parents the owner object. worldPositionStays keeps the world position, rotation and
    // (as far as a non-uniform parent allows) scale.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    int childCount() const;
    Transform* GetChild(int index) const;

private:
    Object& owner_;
};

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
    bool activeInHierarchy() const;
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

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsDoomed(c.get())) return t;
        return nullptr;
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
    Object* root();
    const Object* root() const;

    Transform transform_;
    bool activeSelf_ = true;
    bool destroyPending_ = false;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on root objects only
    std::vector<std::unique_ptr<Object>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
