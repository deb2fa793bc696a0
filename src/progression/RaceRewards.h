#pragma once
// RaceRewards: pays the race into the bank and the experience manager: coins for every
// opponent thrown (as it happens) and for finishing, by place, and experience for every
// completed level.
#include <cstdint>
#include <vector>

#include "platform/content/Reflection.h"
#include "progression/CounterWidgets.h"
#include "race/RaceTally.h"

class RaceRewards : public RaceAwardComponent {
public:
    int FinishCoins(int place) const { return RaceTally::ByPlace(m_coinsForPlace, place); }
    // What the bank and the experience held when the last race started, so a result screen
    // can count up what the race earned.
    int64_t MoneyAtStart() const { return m_moneyAtStart; }
    int LevelAtStart() const { return m_levelAtStart; }
    float XPAtStart() const { return m_xpAtStart; }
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
    int64_t m_moneyAtStart = 0;
    int m_levelAtStart = 0;
    float m_xpAtStart = 0.0f;
};

// RewardCountUp: on a result screen, makes the counters below m_counters count from what the
// bank and the experience held when the race started up to what they hold now. The counters
// are looked up at start, so they may come from a widget template built in the meantime.
class RewardCountUp : public engine::Component {
public:
    void Start() override;
    static void Reflect(engine::Reflector<RewardCountUp>& r);

private:
    engine::Ref<engine::GameObject> m_counters;
};
