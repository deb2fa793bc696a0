#include "racers/TriggerVolumes.h"

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/object/GameObject.h"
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
    if (object.GetComponentInParent<Obstacle>() && !VNCore::Varnel::GetBool(StoredKeys::AVOIDED_OBSTACLES, false))
        GameplayEvents::SendFTUE_AvoidObstacleEvent();
    Runner* runner = object.GetComponentInParent<Runner>();
    // The volume rides on the player's runner; its own body parts are not an opponent met.
    if (runner && runner != GetGameObject().GetComponentInParent<Runner>() &&
        !VNCore::Varnel::GetBool(StoredKeys::BUMPED_AI, false))
        GameplayEvents::SendFTUE_BumpEnemyEvent();
}
