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
template <class T>
T* CarrierOf(const engine::RaycastHit& hit) {
    return hit.collider ? hit.collider->GetGameObject().GetComponentInParent<T>() : nullptr;
}
}  // namespace

const Obstacle* Runner::ObstacleAheadInLane(float reach) const {
    if (!m_floppyBoy) return nullptr;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    engine::RaycastHit hit;
    if (!GetEngine().GetPhysics().Raycast(body.Position(), body.Forward(), reach, hit, OBSTACLE_MASK)) return nullptr;
    // On a bend the straight ray may cross into the other lane: only an obstacle in this
    // runner's lane is in its way.
    const Obstacle* obstacle = CarrierOf<Obstacle>(hit);
    return obstacle && obstacle->InRightLane() == m_inRightLane ? obstacle : nullptr;
}

Runner* Runner::OpponentAShoveWouldThrow() const {
    if (!m_floppyBoy) return nullptr;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    const glm::vec3 towardsOtherLane = m_inRightLane ? -body.Right() : body.Right();
    engine::RaycastHit hit;
    if (!GetEngine().GetPhysics().Raycast(body.Position(), towardsOtherLane, SHOVE_REACH, hit, SHOVE_MASK))
        return nullptr;
    Runner* beside = CarrierOf<Runner>(hit);
    return beside && beside != this && !beside->IsThrown() ? beside : nullptr;
}

bool Runner::OtherLaneClear(float reach) const {
    if (!m_floppyBoy || !m_leftLane || !m_rightLane) return true;
    const engine::Transform& body = m_floppyBoy->GetTransform();
    const float laneGap = glm::length(m_rightLane->GetTransform().Position() - m_leftLane->GetTransform().Position());
    const glm::vec3 towardsOtherLane = m_inRightLane ? -body.Right() : body.Right();
    // From a little behind the body, so an obstacle level with it counts too.
    const glm::vec3 from = body.Position() + towardsOtherLane * laneGap - body.Forward();
    engine::RaycastHit hit;
    return !GetEngine().GetPhysics().Raycast(from, body.Forward(), reach + 1.0f, hit, OBSTACLE_MASK) ||
           !CarrierOf<Obstacle>(hit);
}
