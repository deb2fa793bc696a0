#include "platform/loop/Engine.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "racers/Runner.h"

void Runner::Update() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    // Every tap counts, wherever it lands: no button is on screen while the race runs or a
    // prompt waits (each screen with one sets STATE_MENU as it opens).
    const bool released = GetEngine().GetControls().GetPointerUp();
    if (!m_killed && game->GameState() == STATE_PLAY) {
        if (m_isPlayer) {
            if (released) ChangeLanesAndShove();
            CheckPlace();
        }
        if (!m_finishedRace) {
            CheckObstacleInFrontOfRacer();
            if (m_isPlayer) CheckAIInFrontOfPlayer();
        }
    } else if (game->GameState() == STATE_MENU && game->FTUEActive && released) {
        GameplayEvents::SendDisableFTUEEvent();
    }
}
