/*
 * Enters the physics components in the global type registry, each under a name equal to its class
 * name, with the shared collider base ahead of the concrete shapes and the rigid body last.
 */
#include "engine/physics/physics_types.h"

#include "engine/core/reflect.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"

namespace engine {

void RegisterPhysicsTypes() {
    TypeRegistry& r = TypeRegistry::Global();
    r.Component<Collider>("Collider");
    r.Component<BoxCollider>("BoxCollider");
    r.Component<SphereCollider>("SphereCollider");
    r.Component<CapsuleCollider>("CapsuleCollider");
    r.Component<RigidBody>("RigidBody");
}

}  // namespace engine
