/*
 * Counts facts about the running race and carries award components through it. The start event
 * sets m_racing, Update then steps the derived class on each frame the player is still racing, and
 * whichever end event arrives first clears the flag, so a second end does nothing until another
 * start.
 */
#include "race/RaceTally.h"

#include <algorithm>

#include "core/GameplayEvents.h"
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

// Place 1 reads entry 0. With three entries, place 5 is cut to 3 and reads entry 2; an empty table
// or a place below 1 pays 0.
int ByPlace(const std::vector<int>& table, int place) {
    if (table.empty() || place < 1) return 0;
    return table[static_cast<size_t>(std::min<int>(place, static_cast<int>(table.size())) - 1)];
}

}  // namespace RaceTally

void RaceAwardComponent::Awake() {
    GameplayEvents::RaceStartedEvent.Subscribe(
        BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_GameOver>(this));
}

void RaceAwardComponent::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(
        BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceAwardComponent::GameplayEvents_GameOver>(this));
}

void RaceAwardComponent::GameplayEvents_RaceStartedEvent() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    m_racing = true;
    OnRaceStarted(*game);
}

void RaceAwardComponent::Update() {
    if (!m_racing) return;
    GameManager* game = GameManager::InstanceIfAny();
    // m_racing alone is not enough: the state leaves PLAY while a tutorial prompt holds the race,
    // and those frames must not count.
    if (game && RaceTally::RacingPlayer(*game)) OnRacingFrame(*game);
}

void RaceAwardComponent::GameplayEvents_GameOver() {
    if (!m_racing) return;
    // Cleared before the hook, and even without a game manager, so a later LevelComplete for this
    // race returns early.
    m_racing = false;
    if (GameManager* game = GameManager::InstanceIfAny()) OnGameOver(*game);
}

void RaceAwardComponent::GameplayEvents_LevelComplete() {
    if (!m_racing) return;
    m_racing = false;
    if (GameManager* game = GameManager::InstanceIfAny()) OnLevelComplete(*game);
}
