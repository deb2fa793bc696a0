#include "ranking/RaceScoreAwarder.h"

#include <algorithm>
#include <cmath>

#include "progression/GameProgressManager.h"
#include "race/GameManager.h"
#include "race/GameplayEvents.h"
#include "racers/RaceTally.h"
#include "racers/Runner.h"
#include "ranking/ScoreManager.h"

using VNGameplay::ScoreManager;

void RaceScoreAwarder::Reflect(engine::Reflector<RaceScoreAwarder>& r) {
    r.Field("m_pointsPerUnit", &RaceScoreAwarder::m_pointsPerUnit)
        .Field("m_pointsPerThrow", &RaceScoreAwarder::m_pointsPerThrow)
        .Field("m_pointsForPlace", &RaceScoreAwarder::m_pointsForPlace)
        .Field("m_placementPrefix", &RaceScoreAwarder::m_placementPrefix);
}

void RaceScoreAwarder::Awake() {
    GameplayEvents::RaceStartedEvent.Subscribe(
        BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Subscribe(BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Subscribe(BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_GameOver>(this));
}

void RaceScoreAwarder::OnDestroy() {
    GameplayEvents::RaceStartedEvent.Unsubscribe(
        BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_RaceStartedEvent>(this));
    GameplayEvents::LevelComplete.Unsubscribe(
        BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_LevelComplete>(this));
    GameplayEvents::GameOver.Unsubscribe(BasicDelegate::Of<&RaceScoreAwarder::GameplayEvents_GameOver>(this));
}

int RaceScoreAwarder::PlaceBonus(int place) const {
    if (m_pointsForPlace.empty() || place < 1) return 0;
    return m_pointsForPlace[static_cast<size_t>(std::min<int>(place, static_cast<int>(m_pointsForPlace.size())) - 1)];
}

void RaceScoreAwarder::GameplayEvents_RaceStartedEvent() {
    GameManager* game = GameManager::InstanceIfAny();
    ScoreManager* keeper = ScoreManager::Instance();
    if (!game || !keeper) return;
    keeper->ChangePlacement(m_placementPrefix + std::to_string(VNGameplay::GameProgressManager::Level()));
    keeper->SetScore(0);
    m_racing = true;
    m_startDistance = game->PlayerRunner ? game->GetRunnerDistanceOnTrack(*game->PlayerRunner) : 0.0f;
    m_distancePoints = 0;
    m_thrown = RaceTally::ThrownOpponents(*game);
}

void RaceScoreAwarder::Tally() {
    GameManager* game = GameManager::InstanceIfAny();
    ScoreManager* keeper = ScoreManager::InstanceIfAny();
    if (!game || !keeper || !game->PlayerRunner) return;
    float covered = game->GetRunnerDistanceOnTrack(*game->PlayerRunner) - m_startDistance;
    int distancePoints = static_cast<int>(std::floor(std::max(covered, 0.0f) * m_pointsPerUnit));
    int thrown = RaceTally::ThrownOpponents(*game);
    int gained = (distancePoints > m_distancePoints ? distancePoints - m_distancePoints : 0) +
                 (thrown - m_thrown) * m_pointsPerThrow;
    m_distancePoints = std::max(m_distancePoints, distancePoints);
    m_thrown = thrown;
    if (gained != 0) keeper->AddScore(gained);
}

void RaceScoreAwarder::Update() {
    if (!m_racing) return;
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !RaceTally::RacingPlayer(*game)) return;
    Tally();
}

void RaceScoreAwarder::GameplayEvents_LevelComplete() {
    if (!m_racing) return;
    m_racing = false;
    Tally();
    GameManager* game = GameManager::InstanceIfAny();
    ScoreManager* keeper = ScoreManager::InstanceIfAny();
    if (game && keeper && game->PlayerRunner) keeper->AddScore(PlaceBonus(game->PlayerRunner->CurrentPlace()));
}
