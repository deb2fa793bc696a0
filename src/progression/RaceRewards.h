#pragma once
// RaceRewards: pays the race into the bank and the experience manager: coins for every
// opponent thrown (as it happens) and for finishing, by place, and experience for every
// completed level.
#include <vector>

#include "platform/content/Reflection.h"
#include "racers/RaceTally.h"

class RaceRewards : public RaceAwardComponent {
public:
    int FinishCoins(int place) const { return RaceTally::ByPlace(m_coinsForPlace, place); }
    static void Reflect(engine::Reflector<RaceRewards>& r);

protected:
    void OnRaceStarted(GameManager& game) override;
    void OnRacingFrame(GameManager& game) override { PayThrows(game); }
    void OnLevelComplete(GameManager& game) override;

private:
    void PayThrows(GameManager& game);

    int m_coinsPerThrow = 5;
    std::vector<int> m_coinsForPlace{50, 30, 20, 10};
    int m_xpPerLevel = 100;
    int m_thrown = 0;
};
