#pragma once
// Registers the physics component types with the type registry, with their fields:
// "BoxCollider", "SphereCollider", "CapsuleCollider" and "RigidBody", and the abstract
// "Collider" they share. Safe to call more than once.
namespace engine {

void RegisterPhysicsTypes();

}  // namespace engine
