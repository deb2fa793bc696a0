#include "progression/RaceRewards.h"

#include <algorithm>

#include "progression/Experience.h"
#include "progression/SimpleBank.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "racers/RaceTally.h"
#include "racers/Runner.h"

using VNGameplay::ExperienceManager;
using VNGameplay::SimpleBank;

void RaceRewards::Reflect(engine::Reflector<RaceRewards>& r) {
    r.Field("m_coinsPerThrow", &RaceRewards::m_coinsPerThrow)
        .Field("m_coinsForPlace", &RaceRewards::m_coinsForPlace)
        .Field("m_xpPerLevel", &RaceRewards::m_xpPerLevel);
}

void RaceRewards::Awake() {
    GameplayEvents::RaceStartedEvent.Subscribe(BasicDelegate::Of<&RaceRewards::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceRewards::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceRewards::GameplayEvents_GameOver>(this));
}

void RaceRewards::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceRewards::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(BasicDelegate::Of<&RaceRewards::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceRewards::GameplayEvents_GameOver>(this));
}

int RaceRewards::FinishCoins(int place) const {
    if (m_coinsForPlace.empty() || place < 1) return 0;
    return m_coinsForPlace[static_cast<size_t>(std::min<int>(place, static_cast<int>(m_coinsForPlace.size())) - 1)];
}

void RaceRewards::GameplayEvents_RaceStartedEvent() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    m_racing = true;
    m_thrown = RaceTally::ThrownOpponents(*game);
}

void RaceRewards::PayThrows() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    int thrown = RaceTally::ThrownOpponents(*game);
    if (thrown > m_thrown)
        if (SimpleBank* bank = SimpleBank::Instance())
            bank->AddMoney(static_cast<int64_t>(thrown - m_thrown) * m_coinsPerThrow);
    m_thrown = thrown;
}

void RaceRewards::Update() {
    if (!m_racing) return;
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !RaceTally::RacingPlayer(*game)) return;
    PayThrows();
}

void RaceRewards::GameplayEvents_LevelComplete() {
    if (!m_racing) return;
    m_racing = false;
    PayThrows();
    GameManager* game = GameManager::InstanceIfAny();
    if (game && game->PlayerRunner)
        if (SimpleBank* bank = SimpleBank::Instance()) bank->AddMoney(FinishCoins(game->PlayerRunner->CurrentPlace()));
    if (ExperienceManager* experience = ExperienceManager::Instance()) experience->GiveXP(m_xpPerLevel);
}
