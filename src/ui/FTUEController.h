#pragma once
// FTUEController: the tutorial prompt panel of the gameplay screen. A prompt freezes the game
// (time scale 0) until one tap, then stores that its lesson was learnt, makes the move it
// taught, and lets the race go on.
#include "platform/animation/UIAnimator.h"
#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

enum class FTUEState : int { CHANGE_LANES = 0, AVOID_OBSTACLES = 1, BUMP_AI = 2 };

class FTUEController : public engine::Component {
public:
    static constexpr const char* ANIM_FTUE01 = "FTUE01";
    static constexpr const char* ANIM_FTUE02 = "FTUE02";
    static constexpr const char* ANIM_FTUE03 = "FTUE03";

    void PlayChangeLanesFTUE() { Open(FTUEState::CHANGE_LANES, ANIM_FTUE01); }
    void PlayAvoidObstacleFTUE() { Open(FTUEState::AVOID_OBSTACLES, ANIM_FTUE02); }
    void PlayHitEnemyFTUE() { Open(FTUEState::BUMP_AI, ANIM_FTUE03); }
    void AcknowledgeChangeLanesFTUE();
    void AcknowledgeAvoidObstaclesFTUE();
    void AcknowledgeBumpedAIFTUE();
    FTUEState State() const { return m_state; }

    void GameplayEvents_DisableFTUEEvent();
    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<FTUEController>&) {}

private:
    void Open(FTUEState state, const char* animation);
    // Stores the lesson learnt, makes the move it taught and lets the race go on.
    void Acknowledge(const char* key);
    void PerformTheMove();

    engine::Ref<engine::UIAnimator> m_animator;
    FTUEState m_state = FTUEState::CHANGE_LANES;
};
