/*
 * Sets a runner up and keeps its place in the race. Awake subscribes to the race events,
 * InitialiseRunner then gives the runner its role, spline, lane and, for an opponent, its place,
 * and the race-started event sets the follower moving. A place changes hands in two halves:
 * CheckPlace lowers the runner's own number and sends the update event, and the opponent holding
 * that number moves back one in its handler. The opponents' numbering runs through the shared
 * s_aiIndex.
 */
#include "racers/Runner.h"

#include <algorithm>

#include "core/GameplayEvents.h"
#include "core/Helpers.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "racers/RaceView.h"

void Runner::Awake() {
    GameplayEvents::UpdatePlaceEvent.Subscribe(BasicDelegate::Of<&Runner::GameplayEvents_UpdatePlaceEvent>(this));
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&Runner::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::RaceCountdownEvent.Subscribe(BasicDelegate::Of<&Runner::GameplayEvents_RaceCountdownEvent>(this));
    m_splineController = GetComponent<engine::SplineFollower>();
    if (m_floppyBoy) m_animator = m_floppyBoy->GetComponent<engine::Animator>();
    SetRagdollKinematic(true);
    // The place label switches fonts with the place mid-race.
    if (m_positionText3D) {
        // Reserves for the longest path among the fonts, since any of them may be set later by
        // SetCurrentPlace.
        size_t longest = 0;
        for (const auto& font : m_positionTextAssets) longest = std::max(longest, font.path.size());
        m_positionText3D->ReserveFontPath(longest);
    }
    // Waiting runners must not idle in step.
    if (m_animator) m_animator->Play("Idle", 0, engine::Rng().Range(0.0f, 1.0f));
}

// Mirrors the subscriptions in Awake one for one: each delegate is bound to this runner, so one
// left behind would call into a destroyed object.
void Runner::OnDestroy() {
    GameplayEvents::UpdatePlaceEvent.Unsubscribe(BasicDelegate::Of<&Runner::GameplayEvents_UpdatePlaceEvent>(this));
    GameplayEvents::RaceStartedEvent.Unsubscribe(BasicDelegate::Of<&Runner::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::RaceCountdownEvent.Unsubscribe(BasicDelegate::Of<&Runner::GameplayEvents_RaceCountdownEvent>(this));
}

// Initialise the player before the opponents: its call resets the shared counter, and doing so
// later would give the next opponent place 1 again.
void Runner::InitialiseRunner(bool player, ChunkSpline* currentSpline, float currentPosition, float speed) {
    m_isPlayer = player;
    if (player) {
        s_aiIndex = 0;
        if (m_mesh) m_mesh->SetMaterial(m_playerColour);
        if (m_positionText3D) m_positionText3D->GetGameObject().SetActive(false);
    } else {
        // Colours repeat once they run out: with three, the opponent at index 3 gets colour 0.
        if (m_mesh && !m_AIColours.empty())
            m_mesh->SetMaterial(m_AIColours[static_cast<size_t>(s_aiIndex) % m_AIColours.size()]);
        ++s_aiIndex;
        m_currentPlace = s_aiIndex;
        if (m_FTUECheck) m_FTUECheck->SetActive(false);
        SetCurrentPlace();
    }
    m_currentSpline = currentSpline;
    if (m_splineController && currentSpline) {
        // The spline goes in before the percent, which is a position relative to it.
        m_splineController->SetSpline(currentSpline->Spline());
        m_splineController->SetPercent(currentPosition);
    }
    // Only stored here; the follower receives it when the race starts.
    m_speed = speed;
    if (m_floppyBoy) m_floppyBoy->SetLayer(player ? PLAYER_LAYER : OPPONENT_LAYER);
    m_inRightLane = engine::Rng().Range(0, 2) == 0;
    SetStartLane();
}

void Runner::SetCurrentPlace() {
    if (m_positionText3D) {
        m_positionText3D->SetText(Helpers::GetOrdinalPosition(m_currentPlace, "", ""));
        m_positionText3D->GetGameObject().SetActive(true);
    }
    if (m_crown) m_crown->SetActive(false);
    if (m_currentPlace == 1) {
        if (m_positionText3D) m_positionText3D->GetGameObject().SetActive(false);
        if (m_crown) m_crown->SetActive(true);
        return;
    }
    // Second place uses entry 2, third entry 3 and later places entry 0. If the list is too short
    // for the entry, the label keeps its present font.
    size_t font = m_currentPlace == 2 ? 2 : (m_currentPlace == 3 ? 3 : 0);
    if (m_positionText3D && font < m_positionTextAssets.size()) m_positionText3D->SetFont(m_positionTextAssets[font]);
}

void Runner::SetStartLane() {
    engine::GameObject* lane = m_inRightLane ? m_rightLane.Get() : m_leftLane.Get();
    if (m_floppyBoy && lane) m_floppyBoy->GetTransform().SetLocalPosition(lane->GetTransform().LocalPosition());
}

float Runner::GetDistanceAlongSpline() const {
    return m_splineController ? static_cast<float>(m_splineController->GetPercent()) : 0.0f;
}

engine::TrackSpline* Runner::ActiveSpline() const {
    return m_splineController ? m_splineController->ActiveSpline() : nullptr;
}

engine::Transform* Runner::Body() const {
    if (m_spineRB) return &m_spineRB->GetTransform();
    return m_floppyBoy ? &m_floppyBoy->GetTransform() : nullptr;
}

const engine::AssetRef<engine::Material>& Runner::Colour() const {
    // Static because the function returns a reference, which must outlive the call when there is
    // no mesh.
    static const engine::AssetRef<engine::Material> none;
    return m_mesh ? m_mesh->GetMaterial() : none;
}

void Runner::CheckPlace() {
    if (m_currentPlace == 1) return;
    RaceView* game = RaceView::Current();
    if (!game) return;
    const auto& opponents = game->AIRacers();
    // Place 4 compares with list index 2, the opponent initialised third if the list keeps that
    // order.
    int ahead = m_currentPlace - 2;
    // A place not set from the opponent count (a runner made outside the race) has no one
    // directly ahead to compare with.
    if (ahead < 0 || ahead >= static_cast<int>(opponents.size()) || !opponents[static_cast<size_t>(ahead)]) return;
    Runner& rival = *opponents[static_cast<size_t>(ahead)];
    if (game->GetRunnerDistanceOnTrack(*this) > game->GetRunnerDistanceOnTrack(rival)) {
        // Lowered before the event goes out, because the handlers compare with the new number:
        // when the player goes from 4 to 3, the opponent at 3 becomes 4.
        --m_currentPlace;
        GameplayEvents::SendUpdatePlaceEvent();
        if (m_currentPlace == 1 && m_crown) m_crown->SetActive(true);
    }
}

void Runner::GameplayEvents_RaceCountdownEvent() {
    if (m_animator) m_animator->SetBool("TapToStart", true);
}

void Runner::GameplayEvents_RaceStartedEvent() {
    if (m_animator) {
        m_animator->Play("Runlegs", 0);
        m_animator->Play("RunArms", 1);
    }
    if (m_splineController) m_splineController->SetSpeed(m_speed);
}

void Runner::GameplayEvents_UpdatePlaceEvent() {
    // The player would otherwise match its own place and move itself back.
    if (m_isPlayer) return;
    RaceView* game = RaceView::Current();
    Runner* player = game ? game->GetPlayerRunner() : nullptr;
    if (!player) return;
    if (m_currentPlace == player->CurrentPlace()) {
        m_currentPlace += 1;
        SetCurrentPlace();
    }
}

void Runner::Reflect(engine::Reflector<Runner>& r) {
    r.Field("m_floppyBoy", &Runner::m_floppyBoy)
        .Field("m_leftLane", &Runner::m_leftLane)
        .Field("m_rightLane", &Runner::m_rightLane)
        .Field("m_ragdollRBs", &Runner::m_ragdollRBs)
        .Field("m_spineRB", &Runner::m_spineRB)
        .Field("m_mesh", &Runner::m_mesh)
        .Field("m_curve", &Runner::m_curve)
        .Field("m_playerColour", &Runner::m_playerColour)
        .Field("m_AIColours", &Runner::m_AIColours)
        .Field("m_crown", &Runner::m_crown)
        .Field("m_positionText3D", &Runner::m_positionText3D)
        .Field("m_positionTextAssets", &Runner::m_positionTextAssets)
        .Field("m_FTUECheck", &Runner::m_FTUECheck);
}
