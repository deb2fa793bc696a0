#include "ui/FTUEController.h"

#include "core/GameplayEvents.h"
#include "core/StoredKeys.h"
#include "core/Tessary.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

void FTUEController::Awake() {
    GameplayEvents::DisableFTUEEvent.Subscribe(
        BasicDelegate::Of<&FTUEController::GameplayEvents_DisableFTUEEvent>(this));
    m_animator = GetComponent<engine::UIAnimator>();
}

void FTUEController::OnDestroy() {
    GameplayEvents::DisableFTUEEvent.Unsubscribe(
        BasicDelegate::Of<&FTUEController::GameplayEvents_DisableFTUEEvent>(this));
}

void FTUEController::Open(FTUEState state, const char* animation) {
    GetEngine().GetTime().SetTimeScale(0.0f);
    m_state = state;
    if (m_animator) m_animator->PlayAnimation(animation, {}, 0.0f, false);
    if (GameManager* game = GameManager::InstanceIfAny()) {
        game->SetGameState(STATE_MENU);
        game->FTUEActive = true;
    }
}

// Every prompt's tap performs the move it teaches, as a tap in the race would: a lane change
// (over an obstacle's lane, into the opponent beside), so a player who follows the prompts
// does what they say.
void FTUEController::PerformTheMove() {
    GameManager* game = GameManager::InstanceIfAny();
    if (game && game->PlayerRunner) game->PlayerRunner->FTUE_ChangeLanes();
}

void FTUEController::Acknowledge(const char* key) {
    GameManager* game = GameManager::InstanceIfAny();
    if (game) game->SetGameState(STATE_PLAY);
    VNCore::Varnel::SetBool(key, true);
    // A lesson learnt is saved when the player taps, like a switch pressed.
    VNCore::Varnel::Save();
    if (game) game->FTUEActive = false;
    PerformTheMove();
    GetEngine().GetTime().SetTimeScale(1.0f);
}

void FTUEController::AcknowledgeChangeLanesFTUE() {
    Acknowledge(StoredKeys::CHANGED_LANES);
}

void FTUEController::AcknowledgeAvoidObstaclesFTUE() {
    Acknowledge(StoredKeys::AVOIDED_OBSTACLES);
}

void FTUEController::AcknowledgeBumpedAIFTUE() {
    Acknowledge(StoredKeys::BUMPED_AI);
}

void FTUEController::GameplayEvents_DisableFTUEEvent() {
    switch (m_state) {
        case FTUEState::BUMP_AI:
            AcknowledgeBumpedAIFTUE();
            break;
        case FTUEState::AVOID_OBSTACLES:
            AcknowledgeAvoidObstaclesFTUE();
            break;
        case FTUEState::CHANGE_LANES:
            AcknowledgeChangeLanesFTUE();
            break;
    }
    GetGameObject().SetActive(false);
}
