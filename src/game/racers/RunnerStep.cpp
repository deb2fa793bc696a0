/*
 * Runs a runner's frame: a pointer release steers the player in play, or sends the disable event
 * in the menu while FTUEActive is set.
 */
#include "platform/loop/Engine.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "racers/Runner.h"

void Runner::Update() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    const bool released = GetWorld().GetEngine().GetInput().GetPointerUp();
    if (!m_killed && game->GameState() == STATE_PLAY) {
        if (m_isPlayer) {
            if (released) ChangeLanesAndShove();
            CheckPlace();
        }
        // Crossing the line ends only these look-ahead checks; lane changes and place checks go
        // on.
        if (!m_finishedRace) {
            CheckObstacleInFrontOfRacer();
            if (m_isPlayer) CheckAIInFrontOfPlayer();
        }
    } else if (game->GameState() == STATE_MENU && game->FTUEActive && released) {
        GameplayEvents::SendDisableFTUEEvent();
    }
}
