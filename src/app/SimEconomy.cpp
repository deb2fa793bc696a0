/*
 * Gathers score, coins and experience from whichever managers exist; a missing one leaves its
 * fields at zero.
 */
#include "app/SimEconomy.h"

#include <algorithm>

#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "ranking/ScoreManager.h"

namespace lanerush {

RaceEconomy ReadRaceEconomy() {
    RaceEconomy e;
    if (auto* keeper = VNGameplay::ScoreManager::InstanceIfAny()) {
        e.score = keeper->Score();
        // The stored best may not include this race yet: best 900 with score 1200 reports 1200.
        e.best = std::max(keeper->BestScore(), keeper->Score());
    }
    if (auto* bank = VNGameplay::SimpleBank::InstanceIfAny()) e.coins = bank->Money();
    if (auto* experience = VNGameplay::ExperienceManager::InstanceIfAny()) {
        e.xpLevel = experience->Level();
        e.xp = experience->CurrentXP();
    }
    return e;
}

}  // namespace lanerush
