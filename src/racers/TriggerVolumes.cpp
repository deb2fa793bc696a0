#include "racers/TriggerVolumes.h"

#include "platform/object/GameObject.h"
#include "progression/StoredValueExtension.h"
#include "race/GameplayEvents.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (Runner* runner = other.GetGameObject().GetComponentInParent<Runner>()) runner->FinishedRace();
}

void RagdollOverlap::OnTriggerEnter(engine::Collider& other) {
    Runner* runner = other.GetGameObject().GetComponentInParent<Runner>();
    if (runner && !runner->IsPlayer()) runner->ThrowRagdoll();
}

void FTUECheck::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    if (object.GetComponentInParent<Obstacle>() && !VNGameplay::StoredValueExtension::GetBool("AvoidedObstacles", false))
        GameplayEvents::SendFTUE_AvoidObstacleEvent();
    Runner* runner = object.GetComponentInParent<Runner>();
    // The volume rides on the player's runner; its own body parts are not an opponent met.
    if (runner && runner != GetGameObject().GetComponentInParent<Runner>() &&
        !VNGameplay::StoredValueExtension::GetBool("BumpedAI", false))
        GameplayEvents::SendFTUE_BumpEnemyEvent();
}
