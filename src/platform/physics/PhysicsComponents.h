#pragma once
// Registers the physics components with ComponentRegistry::Global() under their class names:
// BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, RigidBody, RagdollJoint. Safe to
// call more than once.
namespace engine {

void RegisterPhysicsComponents();

}  // namespace engine
