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
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/spline/SplineFollower.h"
#include "track/ChunkSpline.h"

class Runner : public engine::Component {
public:
    static constexpr int PLAYER_LAYER = 10;
    static constexpr int OPPONENT_LAYER = 9;
    static constexpr int THROWN_LAYER = 1;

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
    bool FinishedRace() const { return m_finishedRace; }
    bool Killed() const { return m_killed; }
    float Speed() const { return m_speed; }
    engine::GameObject* Crown() const { return m_crown.Get(); }
    engine::TextMesh* PlaceLabel() const { return m_positionText3D.Get(); }
    const engine::AssetRef<engine::Material>& Colour() const;
    // Opponents initialised since the player's runner was last initialised.
    static int AIIndex() { return s_aiIndex; }

    void GameplayEvents_RaceCountdownEvent();
    void GameplayEvents_RaceStartedEvent();
    void GameplayEvents_UpdatePlaceEvent();

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<Runner>& r);

private:
    engine::Ref<engine::SplineFollower> m_splineController;
    engine::Ref<ChunkSpline> m_currentSpline;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::GameObject> m_floppyBoy;
    engine::Ref<engine::GameObject> m_leftLane;
    engine::Ref<engine::GameObject> m_rightLane;
    engine::Ref<engine::GameObject> m_spine;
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
    engine::RoutineHandle m_changeLanes;
    float m_speed = 0.0f;
    int m_currentPlace = 1;

    static inline int s_aiIndex = 0;
};
