#include "progression/RaceRewards.h"

#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "race/GameManager.h"
#include "racers/Runner.h"

using VNGameplay::ExperienceManager;
using VNGameplay::SimpleBank;

void RaceRewards::Reflect(engine::Reflector<RaceRewards>& r) {
    r.Field("m_coinsPerThrow", &RaceRewards::m_coinsPerThrow)
        .Field("m_coinsForPlace", &RaceRewards::m_coinsForPlace)
        .Field("m_xpPerLevel", &RaceRewards::m_xpPerLevel);
}

void RaceRewards::OnRaceStarted(GameManager& game) { m_thrown = RaceTally::ThrownOpponents(game); }

void RaceRewards::PayThrows(GameManager& game) {
    int thrown = RaceTally::ThrownOpponents(game);
    if (thrown > m_thrown)
        if (SimpleBank* bank = SimpleBank::Instance())
            bank->AddMoney(static_cast<int64_t>(thrown - m_thrown) * m_coinsPerThrow);
    m_thrown = thrown;
}

void RaceRewards::OnLevelComplete(GameManager& game) {
    PayThrows(game);
    if (game.PlayerRunner)
        if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(FinishCoins(game.PlayerRunner->CurrentPlace()));
    if (ExperienceManager* experience = ExperienceManager::Instance()) experience->GiveXP(m_xpPerLevel);
}
