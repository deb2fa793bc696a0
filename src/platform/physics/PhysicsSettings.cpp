/*
 * Applies a scene's gravity and layer exclusions to the engine's physics world on Awake; pairs
 * that are not listed are left untouched, and both values come from reflected fields.
 */
#include "platform/physics/PhysicsSettings.h"

#include <spdlog/spdlog.h>

#include "platform/loop/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace engine {

void PhysicsSettings::Awake() {
    PhysicsWorld& physics = GetEngine().GetPhysics();
    physics.SetGravity(m_gravity);
    for (const LayerPair& pair : m_ignoreLayerPairs) physics.SetLayerCollision(pair.a, pair.b, false);
}

void PhysicsSettings::Reflect(Reflector<PhysicsSettings>& r) {
    r.Field("gravity", &PhysicsSettings::m_gravity).Field("ignoreLayerPairs", &PhysicsSettings::m_ignoreLayerPairs);
}

}  // namespace engine
