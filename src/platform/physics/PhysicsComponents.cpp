/*
 * Ties each physics component class to the name string under which the global component registry
 * knows it. The type and the string are given separately, so renaming a class leaves its
 * registered name as it was.
 */
#include "platform/physics/PhysicsComponents.h"

#include "platform/content/ComponentRegistry.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/RigidBody.h"

namespace engine {

void RegisterPhysicsComponents() {
    ComponentRegistry& registry = ComponentRegistry::Global();
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<RigidBody>("RigidBody");
    registry.Register<RagdollJoint>("RagdollJoint");
    registry.Register<PhysicsSettings>("PhysicsSettings");
}

}  // namespace engine
