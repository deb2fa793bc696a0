/*
 * Turns the runner's state and the tally of thrown opponents into one-off moments, by comparing
 * them with the values kept from the previous look.
 */
#include "audio/PlayerMoments.h"

#include "race/GameManager.h"
#include "race/RaceTally.h"
#include "racers/Runner.h"

namespace VNAudio {

PlayerMoments::Seen PlayerMoments::Look(const GameManager* game) {
    Seen seen;
    const Runner* player = game ? game->PlayerRunner.Get() : nullptr;
    if (!player) {
        m_wasChangingLanes = false;
        return seen;
    }
    const bool changing = player->IsChangingLanes();
    // True on the first look of a change; later looks during the same change report nothing.
    seen.laneChangeStarted = changing && !m_wasChangingLanes;
    seen.towardsRight = player->InRightLane();
    m_wasChangingLanes = changing;
    const int thrown = RaceTally::ThrownOpponents(*game);
    // A rise from 1 to 3 reports once.
    seen.opponentThrown = thrown > m_thrownSeen;
    m_thrownSeen = thrown;
    return seen;
}

void PlayerMoments::Reset() {
    m_wasChangingLanes = false;
    m_thrownSeen = 0;
}

}  // namespace VNAudio
