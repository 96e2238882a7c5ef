#pragma once
// Colliders: the shapes that physics tests against each other and against rays.
//
// A collider is solid or a trigger (`isTrigger`). It follows its object's transform: world
// position, rotation and lossy scale, with `center` an offset in the object's local space that
// scales with it. It takes part in physics while it is enabled and its object is active in the
// hierarchy, and only while a PhysicsWorld exists (one made later picks up the colliders that
// are already enabled). Which pairs notify, and when: physics_world.h.
#include <cstddef>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/reflect.h"

namespace engine {

class RigidBody;
class PhysicsWorld;
class TriggerPairs;
struct ColliderEntry;

// A collider's shape in its object's local space, before scaling. Negative sizes count as
// their absolute value; sizes are never taken smaller than 1e-4.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 size{1.0f};      // box: edge lengths
    float radius = 0.5f;  // sphere and capsule
    float height = 2.0f;  // capsule: end to end, caps included
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;
    Vec3 center{0.0f};

    virtual ColliderShape shape() const = 0;

    // The enabled rigid body on this object or the nearest parent that has one; null if none.
    // A disabled rigid body counts as absent.
    RigidBody* attachedRigidbody() const;

    // Unique, in creation order; trigger notifications are delivered in this order.
    uint64_t id() const { return id_; }
    // Whether a physics world is testing this collider now.
    bool inWorld() const { return registration_ != 0; }

    // The fields every collider type shares, for the Reflect of each concrete type.
    template <class T>
    static void ReflectCollider(TypeBuilder<T>& b) {
        b.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    }
    static void Reflect(TypeBuilder<Collider>& b) { ReflectCollider(b); }

protected:
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    friend class TriggerPairs;

    uint64_t id_;
    uint32_t registration_ = 0;  // which registration in a world this is; 0 while out of it
    ColliderEntry* entry_ = nullptr;
    size_t enabledIndex_ = static_cast<size_t>(-1);  // slot in the list of enabled colliders
};

}  // namespace engine
