/*
 * Pays a race's earnings as they occur and later shows them counting up. The start of a race
 * records the throw count, balance, level and progress; racing frames pay for new throws, and
 * completing the level adds finish coins and XP. The result screen then reads the recorded values
 * as its starting point and the managers' present values as its goal, so it must start after the
 * rewards are paid.
 */
#include "progression/RaceRewards.h"

#include "platform/object/World.h"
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

void RaceRewards::OnRaceStarted(GameManager& game) {
    m_thrown = RaceTally::ThrownOpponents(game);
    if (SimpleBank* bank = SimpleBank::Instance()) m_moneyAtStart = bank->Money();
    if (ExperienceManager* experience = ExperienceManager::Instance()) {
        m_levelAtStart = experience->Level();
        m_xpAtStart = experience->CurrentXPNormalized();
    }
}

// Pays the rise since the last call: going from 2 throws to 4 at 5 coins each pays 10, and an
// unchanged count pays nothing.
void RaceRewards::PayThrows(GameManager& game) {
    int thrown = RaceTally::ThrownOpponents(game);
    if (thrown > m_thrown)
        if (SimpleBank* bank = SimpleBank::Instance())
            bank->AddMoney(static_cast<int64_t>(thrown - m_thrown) * m_coinsPerThrow);
    // Taken over even when nothing was paid, so the same throws are not counted again on the next
    // frame.
    m_thrown = thrown;
}

void RaceRewards::OnLevelComplete(GameManager& game) {
    // Catches throws made since the last racing frame, which would otherwise go unpaid.
    PayThrows(game);
    if (game.PlayerRunner)
        if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(FinishCoins(game.PlayerRunner->CurrentPlace()));
    // Outside the player check, so the XP is awarded even when there is no player runner to place.
    if (ExperienceManager* experience = ExperienceManager::Instance()) experience->GiveXP(m_xpPerLevel);
}

void RewardCountUp::Reflect(engine::Reflector<RewardCountUp>& r) {
    r.Field("m_counters", &RewardCountUp::m_counters);
}

void RewardCountUp::Start() {
    const RaceRewards* rewards = GetWorld().FindFirstComponent<RaceRewards>();
    if (!rewards || !m_counters) return;
    auto* coins = m_counters->GetComponentInChildren<VNGameplay::CoinWidget>();
    auto* xpBar = m_counters->GetComponentInChildren<VNGameplay::ExperienceWidget>();
    if (coins)
        if (SimpleBank* bank = SimpleBank::Instance()) {
            // The starting amount goes in first, giving the counter something to count up from.
            coins->SetValue(rewards->MoneyAtStart(), false);
            coins->SetValue(bank->Money(), true);
        }
    if (xpBar)
        if (ExperienceManager* experience = ExperienceManager::Instance()) {
            // A level-up fills the old level's bar to the end before the new one starts.
            if (experience->Level() != rewards->LevelAtStart()) {
                // Progress starts over with a new level, so going straight from 0.9 to 0.1 would
                // run the bar backwards.
                xpBar->PlayLevelUp(rewards->LevelAtStart(), rewards->XPAtStart());
            } else {
                xpBar->SetValue(rewards->XPAtStart(), false);
                xpBar->SetValue(experience->CurrentXPNormalized(), true);
            }
        }
}
