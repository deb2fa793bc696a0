// What a runner would meet if it ran on or changed lanes now, asked with the same probes the
// race uses (the look-ahead ray, the shove's sideways ray), so a tutorial prompt shows only
// when the move it teaches would do what it says.
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/physics/Colliders.h"
#include "platform/physics/PhysicsWorld.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"

namespace {
// What carries the collider a ray meets first, if that is a T.
template <class T>
T* CarrierOnRay(engine::PhysicsWorld& physics, const glm::vec3& from, const glm::vec3& direction, float reach,
                int mask) {
    engine::RaycastHit hit;
    if (!physics.Raycast(from, direction, reach, hit, mask) || !hit.collider) return nullptr;
    return hit.collider->GetGameObject().GetComponentInParent<T>();
}
}  // namespace

glm::vec3 Runner::TowardsOtherLane() const {
    const engine::Transform& body = m_floppyBoy->GetTransform();
    return m_inRightLane ? -body.Right() : body.Right();
}

Obstacle* Runner::ObstacleOnForwardRay(float reach) const {
    if (!m_floppyBoy) return nullptr;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    return CarrierOnRay<Obstacle>(GetEngine().GetPhysics(), body.Position(), body.Forward(), reach, OBSTACLE_MASK);
}

Runner* Runner::RunnerOnForwardRay(float reach) const {
    if (!m_floppyBoy) return nullptr;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    return CarrierOnRay<Runner>(GetEngine().GetPhysics(), body.Position(), body.Forward(), reach, OPPONENT_MASK);
}

Runner* Runner::RunnerOnShoveRay() const {
    if (!m_floppyBoy) return nullptr;
    return CarrierOnRay<Runner>(GetEngine().GetPhysics(), m_floppyBoy->GetTransform().Position(), TowardsOtherLane(),
                                SHOVE_REACH, SHOVE_MASK);
}

const Obstacle* Runner::ObstacleAheadInLane(float reach) const {
    // On a bend the straight ray may cross into the other lane: only an obstacle in this
    // runner's lane is in its way.
    const Obstacle* obstacle = ObstacleOnForwardRay(reach);
    return obstacle && obstacle->InRightLane() == m_inRightLane ? obstacle : nullptr;
}

Runner* Runner::OpponentAShoveWouldThrow() const {
    Runner* beside = RunnerOnShoveRay();
    return beside && beside != this && !beside->IsThrown() ? beside : nullptr;
}

bool Runner::OtherLaneClear(float reach) const {
    if (!m_floppyBoy || !m_leftLane || !m_rightLane) return true;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    const float laneGap = glm::length(m_rightLane->GetTransform().Position() - m_leftLane->GetTransform().Position());
    // From a little behind the body, so an obstacle level with it counts too.
    const glm::vec3 from = body.Position() + TowardsOtherLane() * laneGap - body.Forward();
    return !CarrierOnRay<Obstacle>(GetEngine().GetPhysics(), from, body.Forward(), reach + 1.0f, OBSTACLE_MASK);
}
