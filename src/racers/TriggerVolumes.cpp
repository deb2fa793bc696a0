#include "racers/TriggerVolumes.h"

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/object/GameObject.h"
#include "racers/Obstacle.h"
#include "racers/RaceView.h"
#include "racers/Runner.h"

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (Runner* runner = other.GetGameObject().GetComponentInParent<Runner>()) runner->FinishedRace();
}

void RagdollOverlap::OnTriggerEnter(engine::Collider& other) {
    Runner* runner = other.GetGameObject().GetComponentInParent<Runner>();
    if (runner && !runner->IsPlayer()) runner->ThrowRagdoll();
}

void FTUECheck::Start() {
    // Read once: the lessons are reset before a level's runners are made. The race that
    // teaches the obstacle prompts for every obstacle in the player's lane, so a newcomer who
    // answers each prompt with its one tap gets through it.
    m_obstacleDue = !VNCore::Varnel::GetBool(StoredKeys::AVOIDED_OBSTACLES, false);
    m_bumpDue = !VNCore::Varnel::GetBool(StoredKeys::BUMPED_AI, false);
}

void FTUECheck::Update() {
    if (!m_obstacleDue && !m_bumpDue) return;
    const RaceView* race = RaceView::Current();
    const Runner* player = GetGameObject().GetComponentInParent<Runner>();
    if (!race || !player || !player->IsPlayer() || race->GameState() != STATE_PLAY || race->IsFTUEActive()) return;
    if (player->Killed() || player->IsThrown() || player->HasFinishedRace() || player->IsChangingLanes()) return;
    const float speed = player->Speed();
    const Obstacle* ahead =
        m_obstacleDue ? player->ObstacleAheadInLane(OBSTACLE_PROMPT_SECONDS * speed + Runner::PLAYER_OBSTACLE_REACH)
                      : nullptr;
    if (ahead && ahead != m_prompted.Get()) {
        m_prompted = const_cast<Obstacle*>(ahead);
        GameplayEvents::SendFTUE_AvoidObstacleEvent();
        return;
    }
    if (m_bumpDue && player->OpponentAShoveWouldThrow() && player->OtherLaneClear(CLEAR_LANE_SECONDS * speed)) {
        m_bumpDue = false;
        GameplayEvents::SendFTUE_BumpEnemyEvent();
    }
}
