#include "racers/TriggerVolumes.h"

#include "platform/object/GameObject.h"
#include "progression/StoredValueExtension.h"
#include "race/GameplayEvents.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"

namespace {
// Made once: the player's volume meets something in most frames, and a key this long would
// otherwise be a heap string at every contact.
const std::string AVOIDED_OBSTACLES_KEY = "AvoidedObstacles";
const std::string BUMPED_AI_KEY = "BumpedAI";
}  // namespace

void FinishLine::OnTriggerEnter(engine::Collider& other) {
    if (Runner* runner = other.GetGameObject().GetComponentInParent<Runner>()) runner->FinishedRace();
}

void RagdollOverlap::OnTriggerEnter(engine::Collider& other) {
    Runner* runner = other.GetGameObject().GetComponentInParent<Runner>();
    if (runner && !runner->IsPlayer()) runner->ThrowRagdoll();
}

void FTUECheck::OnTriggerEnter(engine::Collider& other) {
    engine::GameObject& object = other.GetGameObject();
    if (object.GetComponentInParent<Obstacle>() && !VNGameplay::StoredValueExtension::GetBool(AVOIDED_OBSTACLES_KEY, false))
        GameplayEvents::SendFTUE_AvoidObstacleEvent();
    Runner* runner = object.GetComponentInParent<Runner>();
    // The volume rides on the player's runner; its own body parts are not an opponent met.
    if (runner && runner != GetGameObject().GetComponentInParent<Runner>() &&
        !VNGameplay::StoredValueExtension::GetBool(BUMPED_AI_KEY, false))
        GameplayEvents::SendFTUE_BumpEnemyEvent();
}
