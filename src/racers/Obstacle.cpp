/*
 * Places an obstacle on its spline, draws its lane and moves it over if a runner is in the way.
 * SetLane and CheckLaneNotInUse call each other, and m_switchedLanes ends that after one move.
 * Awake and OnDestroy keep ObstacleIndex informed.
 */
#include "racers/Obstacle.h"

#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "racers/ObstacleIndex.h"
#include "racers/Runner.h"

void Obstacle::Awake() {
    m_splineController = GetComponent<engine::SplineFollower>();
    ObstacleIndex::Add(*this);
}

void Obstacle::OnDestroy() {
    // Only marks the index as out of date; its next rebuild drops the dead reference.
    ObstacleIndex::Gone();
}

void Obstacle::InitialiseObstacle(ChunkSpline* currentSpline, float currentPosition) {
    if (m_splineController && currentSpline) {
        m_splineController->SetSpline(currentSpline->Spline());
        m_splineController->SetPercent(currentPosition);
    }
    // Drawn even when no spline was set, so each call takes its lane from the race's generator.
    m_inRightLane = engine::Rng().Range(0, 2) == 0;
    SetLane();
}

void Obstacle::SetLane() {
    engine::GameObject* lane = m_inRightLane ? m_rightLane.Get() : m_leftLane.Get();
    if (m_obstacle && lane) m_obstacle->GetTransform().SetLocalPosition(lane->GetTransform().LocalPosition());
    if (!m_switchedLanes) CheckLaneNotInUse();
}

void Obstacle::CheckLaneNotInUse() {
    if (!m_obstacle || !m_capsule) return;
    glm::vec3 p = m_obstacle->GetTransform().Position();
    glm::vec3 c = m_capsule->Center();
    glm::vec3 d(0.0f, m_capsule->Height() / 2.0f - m_capsule->Radius(), 0.0f);
    auto touching = GetEngine().GetPhysics().OverlapCapsule(p + c + d, p + c - d, LANE_TEST_RADIUS);
    for (engine::Collider* collider : touching) {
        if (!collider->GetGameObject().GetComponentInParent<Runner>()) continue;
        // Set before SetLane, which would otherwise test again and swap endlessly with runners in
        // both lanes.
        m_switchedLanes = true;
        m_inRightLane = !m_inRightLane;
        SetLane();
        return;
    }
}

void Obstacle::Reflect(engine::Reflector<Obstacle>& r) {
    r.Field("m_obstacle", &Obstacle::m_obstacle)
        .Field("m_leftLane", &Obstacle::m_leftLane)
        .Field("m_rightLane", &Obstacle::m_rightLane)
        .Field("m_capsule", &Obstacle::m_capsule);
}
