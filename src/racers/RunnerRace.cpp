// Look-ahead, crashes and the finish: how a race ends for each runner.
#include <spdlog/spdlog.h>

#include "core/GameplayEvents.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "racers/ObstacleIndex.h"
#include "racers/Runner.h"

void Runner::SetRagdollKinematic(bool kinematic) {
    for (const auto& body : m_ragdollRBs)
        if (body) body->SetKinematic(kinematic);
}

void Runner::HidePlaceMarkers() {
    if (m_crown) m_crown->SetActive(false);
    if (m_positionText3D) m_positionText3D->GetGameObject().SetActive(false);
}

void Runner::CheckObstacleInFrontOfRacer() {
    if (!m_floppyBoy) return;
    float reach = m_isPlayer ? PLAYER_OBSTACLE_REACH : OPPONENT_OBSTACLE_REACH;
    // Most of a race no obstacle stands within reach: the list says so without a ray.
    if (!ObstacleIndex::MayReach(m_floppyBoy->GetTransform().Position(), reach)) return;
    if (!ObstacleOnForwardRay(reach)) return;
    if (m_isPlayer) {
        if (m_splineController) m_splineController->SetSpeed(0.0f);
        KillRagdoll();
    } else {
        ChangeLanes();
    }
}

void Runner::CheckAIInFrontOfPlayer() {
    Runner* ahead = RunnerOnForwardRay(PLAYER_OPPONENT_REACH);
    if (!ahead) return;
    if (m_inRightLane)
        ShoveRight();
    else
        ShoveLeft();
    ahead->ThrowRagdoll();
    if (m_isPlayer) GameplayEvents::SendOpponentShovedEvent();
}

void Runner::ThrowRagdoll() {
    m_thrown = true;
    if (m_splineController) m_splineController->SetSpeed(0.0f);
    // Layer 1 is in neither OPPONENT_MASK nor SHOVE_MASK, so an object on it no longer answers the
    // rays that look for opponents.
    if (m_floppyBoy) m_floppyBoy->SetLayer(THROWN_LAYER);
    // The animator stops and the bodies leave kinematic mode before the push: a kinematic body
    // ignores forces, and a running animator would go on posing the body.
    if (m_animator) m_animator->SetEnabled(false);
    HidePlaceMarkers();
    SetRagdollKinematic(false);
    if (m_floppyBoy && m_spineRB) {
        engine::Transform& body = m_floppyBoy->GetTransform();
        // Out to the runner's own side of the track, away from the other lane, and onwards.
        glm::vec3 side = m_inRightLane ? body.Right() : -body.Right();
        // The sum is not normalised: two unit vectors at right angles add up to length 1.41, so
        // the push is about 5657 rather than 4000.
        glm::vec3 direction = side + GetTransform().Forward();
        m_spineRB->AddForce(direction * THROW_FORCE, engine::ForceMode::Force);
    }
    StartRoutine(DisableBolvo());
}

engine::Routine Runner::DisableBolvo() {
    co_await engine::WaitSeconds{BODY_REMOVAL_DELAY};
    if (m_floppyBoy) m_floppyBoy->SetActive(false);
}

void Runner::KillRagdoll() {
    m_killed = true;
    GameplayEvents::SendGameOverEvent();
    // The race is over: what it paid (the coins for opponents thrown) is saved now.
    VNCore::Varnel::Save();
    ThrowRagdoll();
    StartRoutine(DelayGameOver());
}

engine::Routine Runner::DelayGameOver() {
    co_await engine::WaitSeconds{GAME_OVER_DELAY};
    GameplayEvents::SendGameOverScreenDueEvent();
}

void Runner::FinishedRace() {
    if (m_finishedRace) return;
    m_finishedRace = true;
    if (m_splineController) m_splineController->SetFollow(false);
    if (m_animator) m_animator->SetEnabled(false);
    SetRagdollKinematic(false);
    HidePlaceMarkers();
    if (m_floppyBoy && m_spineRB) {
        engine::Transform& body = m_floppyBoy->GetTransform();
        m_spineRB->AddForce((body.Forward() + FINISH_LIFT * body.Up()) * FINISH_FORCE, engine::ForceMode::Force);
    }
    if (m_isPlayer) {
        StartRoutine(DelayLevelCompletePopup());
        GameplayEvents::SendLevelCompleteEvent();
        // The finish line is where the level is won: the next level, the coins and the
        // experience its listeners have just stored go to disk together, now.
        VNCore::Varnel::Save();
    }
}

engine::Routine Runner::DelayLevelCompletePopup() {
    co_await engine::WaitSeconds{LEVEL_COMPLETE_DELAY};
    GameplayEvents::SendLevelCompleteScreenDueEvent();
}

void Runner::HandleOverlappingRunners() {
    if (!m_isPlayer) ThrowRagdoll();
}
