#pragma once
// Runner: one racer, the player's or an opponent's, made from the shared runner template.
//
// The spline follower on the root carries the runner along the joined chunk splines; the
// runner decides which lane the body is in, reacts to the race events, keeps and shows its
// place, and runs the race checks of its frame step. Places: opponents are 1..N in the order
// they were initialised, the player starts at N + 1 and only ever gains places, one per frame
// at most, by passing the opponent directly ahead.
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/animation/Animator.h"
#include "platform/content/ResourceStore.h"
#include "platform/object/Component.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/spline/SplineFollower.h"
#include "track/ChunkSpline.h"

class Obstacle;

class Runner : public engine::Component {
public:
    static constexpr int PLAYER_LAYER = 10;
    static constexpr int OPPONENT_LAYER = 9;
    static constexpr int THROWN_LAYER = 1;
    static constexpr int OBSTACLE_MASK = 1 << 11;
    static constexpr int OPPONENT_MASK = 1 << 9;
    static constexpr int SHOVE_MASK = (1 << 9) | (1 << 11);
    static constexpr float SHOVE_REACH = 2.0f;
    static constexpr float PLAYER_OBSTACLE_REACH = 0.5f;
    static constexpr float OPPONENT_OBSTACLE_REACH = 1.5f;
    static constexpr float PLAYER_OPPONENT_REACH = 0.25f;
    static constexpr float LANE_CHANGE_SECONDS = 0.16f;
    static constexpr float THROW_FORCE = 4000.0f;
    static constexpr float FINISH_FORCE = 2500.0f;
    static constexpr float FINISH_LIFT = 2.0f;
    static constexpr float BODY_REMOVAL_DELAY = 3.0f;
    static constexpr float GAME_OVER_DELAY = 2.0f;
    static constexpr float LEVEL_COMPLETE_DELAY = 0.7f;

    void InitialiseRunner(bool player, ChunkSpline* currentSpline, float currentPosition, float speed);
    // Refreshes an opponent's place label and crown from CurrentPlace.
    void SetCurrentPlace();
    // Puts the body at once in the lane m_inRightLane names.
    void SetStartLane();
    // The follower's relative position (0..1) on ActiveSpline.
    float GetDistanceAlongSpline() const;
    // The player's place check: gains a place when strictly ahead of the opponent just ahead.
    void CheckPlace();

    int CurrentPlace() const { return m_currentPlace; }
    void SetCurrentPlaceValue(int place) { m_currentPlace = place; }
    // The starting chunk's spline.
    engine::TrackSpline* Spline() const { return m_currentSpline ? m_currentSpline->Spline() : nullptr; }
    // The spline the follower is on now.
    engine::TrackSpline* ActiveSpline() const;
    // What the camera looks at: the rag-doll's spine, or the body root without one.
    engine::Transform* Body() const;
    engine::SplineFollower* Follower() const { return m_splineController.Get(); }
    engine::GameObject* BodyRoot() const { return m_floppyBoy.Get(); }
    bool IsPlayer() const { return m_isPlayer; }
    bool InRightLane() const { return m_inRightLane; }
    bool HasFinishedRace() const { return m_finishedRace; }
    bool Killed() const { return m_killed; }
    bool IsThrown() const { return m_thrown; }
    float Speed() const { return m_speed; }
    engine::GameObject* Crown() const { return m_crown.Get(); }
    engine::TextMesh* PlaceLabel() const { return m_positionText3D.Get(); }
    const engine::AssetRef<engine::Material>& Colour() const;
    // Opponents initialised since the player's runner was last initialised.
    static int AIIndex() { return s_aiIndex; }

    // Lane changes and shoves.
    void ChangeLanesAndShove();
    void FTUE_ChangeLanes() { ChangeLanesAndShove(); }
    void ChangeLanes();
    void CheckLaneSide();
    void DodgeLeft() { SetTrigger("dodgeLeft"); }
    void DodgeRight() { SetTrigger("dodgeRight"); }
    void ShoveLeft() { SetTrigger("shoveLeft"); }
    void ShoveRight() { SetTrigger("shoveRight"); }
    bool IsChangingLanes() const { return static_cast<bool>(m_changeLanes); }

    // What the runner would meet, for the tutorial's prompts (no side effects).
    // The obstacle in its own lane within `reach` ahead of its body, if any.
    const Obstacle* ObstacleAheadInLane(float reach) const;
    // The opponent a lane change would shove off the track now, if any.
    Runner* OpponentAShoveWouldThrow() const;
    // No obstacle in the other lane from beside the body to `reach` ahead of it.
    bool OtherLaneClear(float reach) const;

    // Look-ahead, crashes and the finish.
    void CheckObstacleInFrontOfRacer();
    void CheckAIInFrontOfPlayer();
    void ThrowRagdoll();
    void KillRagdoll();
    void FinishedRace();
    void HandleOverlappingRunners();
    const std::vector<engine::Ref<engine::RigidBody>>& RagdollBodies() const { return m_ragdollRBs; }
    engine::RigidBody* SpineBody() const { return m_spineRB.Get(); }
    engine::Animator* GetAnimator() const { return m_animator.Get(); }

    // The frame step: steering, places and look-ahead while racing; dismissing a tutorial
    // prompt while one holds the race.
    void Update() override;

    void GameplayEvents_RaceCountdownEvent();
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_UpdatePlaceEvent();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<Runner>& r);

private:
    // The race's probes from the body (none without one): what the ray ahead meets first
    // within `reach` among obstacles, or among opponents; and the runner the shove's sideways
    // ray meets (an obstacle nearer on it shields whoever stands behind).
    Obstacle* ObstacleOnForwardRay(float reach) const;
    Runner* RunnerOnForwardRay(float reach) const;
    Runner* RunnerOnShoveRay() const;
    glm::vec3 TowardsOtherLane() const;
    void StartLaneChange(bool shove);
    void SetTrigger(const char* trigger);
    void SetRagdollKinematic(bool kinematic);
    void HidePlaceMarkers();
    engine::Routine ChangeLanesSmooth();
    engine::Routine DisableBolvo();
    engine::Routine DelayGameOver();
    engine::Routine DelayLevelCompletePopup();

    engine::Ref<engine::SplineFollower> m_splineController;
    engine::Ref<ChunkSpline> m_currentSpline;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::GameObject> m_floppyBoy;
    engine::Ref<engine::GameObject> m_leftLane;
    engine::Ref<engine::GameObject> m_rightLane;
    std::vector<engine::Ref<engine::RigidBody>> m_ragdollRBs;
    engine::Ref<engine::RigidBody> m_spineRB;
    engine::Ref<engine::MeshRenderer> m_mesh;
    engine::AnimationCurve m_curve = engine::AnimationCurve::EaseInOut();
    engine::AssetRef<engine::Material> m_playerColour;
    std::vector<engine::AssetRef<engine::Material>> m_AIColours;
    engine::Ref<engine::GameObject> m_crown;
    engine::Ref<engine::TextMesh> m_positionText3D;
    std::vector<engine::AssetRef<engine::FontAsset>> m_positionTextAssets;
    engine::Ref<engine::GameObject> m_FTUECheck;
    bool m_finishedRace = false;
    bool m_inRightLane = false;
    bool m_isPlayer = false;
    bool m_killed = false;
    bool m_thrown = false;
    engine::RoutineHandle m_changeLanes;
    float m_speed = 0.0f;
    int m_currentPlace = 1;

    static inline int s_aiIndex = 0;
};
