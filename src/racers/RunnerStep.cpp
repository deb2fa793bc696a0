#include "core/GameplayEvents.h"
#include "platform/loop/Engine.h"
#include "racers/RaceView.h"
#include "racers/Runner.h"

void Runner::Update() {
    RaceView* game = RaceView::Current();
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
    } else if (game->GameState() == STATE_MENU && game->IsFTUEActive() && released) {
        GameplayEvents::SendDisableFTUEEvent();
    }
}
