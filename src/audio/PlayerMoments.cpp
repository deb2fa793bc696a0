#include "audio/PlayerMoments.h"

#include "race/GameManager.h"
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
    seen.laneChangeStarted = changing && !m_wasChangingLanes;
    seen.towardsRight = player->InRightLane();
    m_wasChangingLanes = changing;
    int thrown = 0;
    for (const auto& opponent : game->AIRacers())
        if (opponent && opponent->IsThrown()) ++thrown;
    seen.opponentThrown = thrown > m_thrownSeen;
    m_thrownSeen = thrown;
    return seen;
}

void PlayerMoments::Reset() {
    m_wasChangingLanes = false;
    m_thrownSeen = 0;
}

}  // namespace VNAudio
