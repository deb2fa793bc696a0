/*
 * Both answers are worked out afresh from the GameManager on each call, with nothing kept between
 * calls; empty entries in the opponent list are skipped, not counted.
 */
#include "racers/RaceTally.h"

#include "race/GameManager.h"
#include "racers/Runner.h"

namespace RaceTally {

int ThrownOpponents(const GameManager& game) {
    int thrown = 0;
    for (const auto& opponent : game.AIRacers())
        if (opponent && opponent->IsThrown()) ++thrown;
    return thrown;
}

Runner* RacingPlayer(const GameManager& game) {
    Runner* player = game.PlayerRunner.Get();
    if (!player || game.GameState() != STATE_PLAY || player->Killed() || player->HasFinishedRace()) return nullptr;
    return player;
}

}  // namespace RaceTally
