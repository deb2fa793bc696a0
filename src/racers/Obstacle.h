#pragma once
// Obstacle: stands still on a chunk spline in one lane. It draws its lane at random, and if a
// runner already stands where it would appear, moves once to the other lane.
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/physics/Colliders.h"
#include "platform/spline/SplineFollower.h"
#include "track/ChunkSpline.h"

class Obstacle : public engine::Component {
public:
    static constexpr int OBSTACLE_LAYER = 11;
    // The free-lane test's fixed radius (not the collider's own).
    static constexpr float LANE_TEST_RADIUS = 0.5f;

    void InitialiseObstacle(ChunkSpline* currentSpline, float currentPosition);
    void SetLane();
    void CheckLaneNotInUse();

    bool InRightLane() const { return m_inRightLane; }
    bool SwitchedLanes() const { return m_switchedLanes; }
    engine::GameObject* Body() const { return m_obstacle.Get(); }
    engine::SplineFollower* Follower() const { return m_splineController.Get(); }
    engine::CapsuleCollider* Capsule() const { return m_capsule.Get(); }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<Obstacle>& r);

private:
    engine::Ref<engine::SplineFollower> m_splineController;
    engine::Ref<engine::GameObject> m_obstacle;
    engine::Ref<engine::GameObject> m_leftLane;
    engine::Ref<engine::GameObject> m_rightLane;
    engine::Ref<engine::CapsuleCollider> m_capsule;
    bool m_inRightLane = false;
    bool m_switchedLanes = false;
};
